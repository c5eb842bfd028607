// Gives the shared precompiled-header target a translation unit of its own; it defines nothing.
