#pragma once
// The scene's affine transform, stored by columns: the x axis (elements 0-2),
// the y axis (3-5), the z axis (6-8) and the translation (9-11). A point p maps
// to (m0 px + m3 py + m6 pz + m9, m1 px + m4 py + m7 pz + m10,
//     m2 px + m5 py + m8 pz + m11).

struct AffineMatrix {
    float m[12] = {};
};
