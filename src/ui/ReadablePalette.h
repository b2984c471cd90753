#pragma once

// Keeps the application palette's fainter texts readable (Colors::readablePalette):
// applies it now and again after every change of the application palette, whoever
// made it. Call once, after the application object exists.
void keepPaletteReadable();
