#pragma once
// The bookkeeping of a character's death shared by the human and player bodies: the saved
// character goes, the score board counts the death (and the killer's score), the body's loot drops.
#include <cstdint>
#include <string>

namespace game {

class CharacterSystem;
class ScoreBoard;

// The score board of the match: on the shared networked object, else anywhere in the scene.
ScoreBoard* FindScoreBoard(CharacterSystem& body);
// `dropAfterDeath`: also run the host's fixed drop after death (zombies, not players).
void RecordDeath(CharacterSystem& body, bool dropAfterDeath);
// The kill feed line for a kill by someone else.
void RecordKill(CharacterSystem& body, int32_t me);

}  // namespace game
