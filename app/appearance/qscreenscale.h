#ifndef QSCREENSCALE_H
#define QSCREENSCALE_H

// Sizes in presets and stylesheets are written for a 96-DPI screen. The
// toolkit already scales every widget by the screen's device pixel ratio, so
// only the logical DPI beyond that counts here: scaling by the physical DPI
// as well would enlarge everything twice on a high-density screen.
int screenDpi();
// v × dpi / 96, the fraction dropped.
int scaledTo(int v, int dpi);

#endif // QSCREENSCALE_H
