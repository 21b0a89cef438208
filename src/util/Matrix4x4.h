#pragma once
// The graphics device's 4x4 matrix. Elements 0-2, 4-6 and 8-10 are the images
// of the x, y and z axes and 12-14 the translation: a point p maps to
// (m0 px + m4 py + m8 pz + m12, m1 px + m5 py + m9 pz + m13,
//  m2 px + m6 py + m10 pz + m14) with w = m3 px + m7 py + m11 pz + m15.

struct Matrix4x4 {
    float m[16] = {};
};
