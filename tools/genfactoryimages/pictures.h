#ifndef PICTURES_H
#define PICTURES_H

#include "drawing.h"

// Every routine paints a whole scene.w x scene.h picture, upright as stored,
// onto a painter prepared by prepare(). Colour scenes use the eight panel
// colours, monochrome scenes black, white and grey levels.

// logos.cpp
void drawLogo(QPainter &painter, const Scene &scene);         // black on white
void drawLogoInverse(QPainter &painter, const Scene &scene);  // white on black
void drawLogoColour(QPainter &painter, const Scene &scene);

// testcards.cpp
void drawTestCard(QPainter &painter, const Scene &scene);
void drawColourTestCard(QPainter &painter, const Scene &scene);

// portrait.cpp
void drawPortrait(QPainter &painter, const Scene &scene);

// maps.cpp
void drawMap(QPainter &painter, const Scene &scene);
void drawGps(QPainter &painter, const Scene &scene);

// charts.cpp
void drawChart(QPainter &painter, const Scene &scene);
void drawGraph(QPainter &painter, const Scene &scene);

// instruments.cpp
void drawMedical(QPainter &painter, const Scene &scene);
void drawRemote(QPainter &painter, const Scene &scene);
void drawIndustrial(QPainter &painter, const Scene &scene);
void drawSmartwatch(QPainter &painter, const Scene &scene);
void drawPdu(QPainter &painter, const Scene &scene);
void drawRadiation(QPainter &painter, const Scene &scene);

#endif // PICTURES_H
