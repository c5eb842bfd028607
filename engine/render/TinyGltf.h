#pragma once
// The glTF parser, behind one function; its implementation is compiled in TinyGltf.cpp only. Images
// are never decoded (models carry vertex colours) and no file outside the text is ever opened.

#include <string>
#include <string_view>

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>

namespace eng {

bool LoadGltfText(std::string_view text, tinygltf::Model& model, std::string& error);

}  // namespace eng
