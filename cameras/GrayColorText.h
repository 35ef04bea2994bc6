// Colour texts of gray levels in configuration: a colour name ("clBlack", "clGray",
// "clSilver", "clWhite" …) or "$" and eight hex digits (00, blue, green, red).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zyl {

// The text form of the colour (g, g, g).
std::string GrayToColorText(uint8_t gray);
// Any colour text to a colour ($00BBGGRR); false when the text is not a colour.
bool ColorTextToColor(std::string_view text, uint32_t& color);
// The colour's low byte (red); `def` when the text is not a colour.
uint8_t ColorTextToGray(std::string_view text, uint8_t def);

}  // namespace zyl
