#pragma once

namespace kit {

class ColorTable;

// Gives the stock widgets the program shows besides its own windows (menus, tooltips, input
// and file dialogs) the skin's colours: the application's palette and a style sheet for menus
// and tooltips, from the colour table's "window", "panel", "raised", "border", "text",
// "caption", "accent" and "selection". A table without "window" and "text" leaves the look
// as it is.
void UseSkinColours(const ColorTable& colors);

}  // namespace kit
