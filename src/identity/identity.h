// Who a player is, the one rule every entry point of the game and the server shares: a name, and
// the player id made of it, which is also the chat user id. Plain C++, no other library.
//
// A name is 3 to 20 characters: letters of one alphabet and digits, with single blanks between
// words. The id is the name without its blanks followed by six digits, so a blank never reaches
// the chat. Two ids whose keys are equal look alike; the server lets only one of them exist.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarn::identity {

inline constexpr std::size_t kMinNameLength = 3;
inline constexpr std::size_t kMaxNameLength = 20;
inline constexpr std::size_t kIdDigits = 6;
// Every character a name may hold takes at most three bytes of UTF-8.
inline constexpr std::size_t kMaxIdBytes = kMaxNameLength * 3 + kIdDigits;

enum class NameFault { None, Empty, TooShort, TooLong, BadCharacter, BadBlanks, MixedScripts };

NameFault CheckName(std::string_view name);
// What the player is told; "" for None.
std::string_view Message(NameFault fault);

// The character of the well-formed UTF-8 sequence at the start of text, and its length in bytes;
// 0 where none starts there (a stray, truncated, over-long, surrogate or too large one).
std::size_t DecodeOne(std::string_view text, char32_t& c);

// Characters of valid UTF-8 (each byte of a bad sequence counts as one).
std::size_t Length(std::string_view text);

// The id of a valid name: the name without blanks and the number (100000 to 999999).
std::string MakeId(std::string_view name, int number);
// The same id with another number; the id must be valid.
std::string WithNumber(std::string_view id, int number);
// A name part that is a valid name without blanks, then exactly six ASCII digits.
bool IsValidId(std::string_view id);
// Equal for ids that look alike: case folded, and look-alike letters of other alphabets and
// digits read as the Latin letters they resemble.
std::string IdKey(std::string_view id);

}  // namespace tarn::identity
