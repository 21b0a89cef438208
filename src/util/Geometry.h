#pragma once
// Small geometric tests and the one-fold trigonometry the scene math shares.

struct Point2D {
    float x = 0.0f;
    float y = 0.0f;
};

// Inside when the point is on the same side of all four edges, taken in
// order. A point on an edge is outside a counter-clockwise quad and inside a
// clockwise one.
bool PointInQuad(const Point2D (&quad)[4], float x, float y);

// sin a, folded once: an argument of pi or more is taken as -sin(a - pi).
float SineOneFold(float a);

// cos x as the one-fold sine of x + pi/2; meant for x in about -pi/2 to 3 pi/2.
float CosineBySine(float x);
