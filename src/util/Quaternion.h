#pragma once
// Rotations as quaternions. Euler angles are in degrees: heading turns about
// y, attitude about z, bank about x.

struct Quaternion {
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    void ToEulerDegrees(float& heading, float& attitude, float& bank) const;
    void FromEulerDegrees(float heading, float attitude, float bank);
    // Never picks the shorter arc: a negative dot product goes the long way,
    // as stored key frames expect.
    static void Slerp(Quaternion& out, float t, const Quaternion& q1, const Quaternion& q2);
};
