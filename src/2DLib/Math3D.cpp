/*
 * Builds, multiplies and takes apart 3x3 rotations in two layouts, and finds the angles that turn
 * an axis along a direction. Matrices are row-major and act on column vectors, so the rightmost
 * factor of a product is applied first. The aim steps and the packed matrix builder share one
 * table of axis orders, which is why angles from Math3DAim fit Packed3DRotationMatrix when both
 * get the same order. Results are gathered in locals before being written, so an output may be the
 * same array as an input. Nothing is kept between calls.
 */
#include "2DLib/Math3D.h"

#include <cmath>

#include "Ryn.h"

namespace {
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

// k of the aim steps: 0 for a vanishing vector, so that its angle is 0.
float AimScale(float a, float b) {
    // The factor just under 1 keeps component / length inside the domain of asin when rounding
    // would push it past 1. An axis-aligned vector therefore gives an angle very slightly short of
    // a quarter turn.
    const float len = std::sqrt(a * a + b * b);
    return len < 0.00001f ? 0.0f : 0.9999999f / len;
}

// The steps of each axis order: 0 X, 1 Y, 2 Z.
constexpr int32_t kOrderSteps[6][3] = {{2, 1, 0}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {1, 0, 2}, {0, 1, 2}};

// Any order outside 0..5 becomes 0, so kOrderSteps is never read out of bounds: 7 and -1 both give
// Z, Y, X.
int32_t BoundOrder(int32_t order) {
    return order >= 0 && order < 6 ? order : 0;
}

// out = a * b. The product is built in r because callers pass the same array as factor and result;
// writing straight into it would spoil entries still to be read.
void Multiply9(const Mat9 a, const Mat9 b, Mat9 out) {
    float r[9];
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j)
            r[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
    for (int32_t i = 0; i < 9; ++i)
        out[i] = r[i];
}
} // namespace

void Math3DIdentity(Mat34 m) {
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 4; ++c)
            m[r][c] = r == c ? 1.0f : 0.0f;
}

// The product is written out in full. With x = y = 0 and z a quarter turn, r[1][0] is 1 and
// r[0][1] is -1, so +X is carried to +Y.
void Math3DRotationMatrix(float x, float y, float z, Mat34 r) {
    const float cx = std::cos(x), sx = std::sin(x);
    const float cy = std::cos(y), sy = std::sin(y);
    const float cz = std::cos(z), sz = std::sin(z);
    r[0][0] = cz * cy;
    r[0][1] = cz * sy * sx - cx * sz;
    r[0][2] = sy * cz * cx + sx * sz;
    r[1][0] = cy * sz;
    r[1][1] = cz * cx + sx * sy * sz;
    r[1][2] = sy * cx * sz - cz * sx;
    r[2][0] = -sy;
    r[2][1] = cy * sx;
    r[2][2] = cy * cx;
    r[0][3] = r[1][3] = r[2][3] = 0.0f;
}

// Left multiplication applies b after the rotation already in a. The fourth floats of b are never
// read.
void Math3DMultiplyLeft(Mat34 a, const Mat34 b) {
    float out[3][3];
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j)
            out[i][j] = b[i][0] * a[0][j] + b[i][1] * a[1][j] + b[i][2] * a[2][j];
    for (int32_t i = 0; i < 3; ++i) {
        for (int32_t j = 0; j < 3; ++j)
            a[i][j] = out[i][j];
        a[i][3] = 0.0f;
    }
}

void Math3DTransform(const Mat34 m, const float v[3], float out[3]) {
    float r[3];
    for (int32_t i = 0; i < 3; ++i)
        r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    for (int32_t i = 0; i < 3; ++i)
        out[i] = r[i];
}

// For a pure rotation the transpose is the inverse, so this undoes Math3DTransform.
void Math3DTransformTransposed(const Mat34 m, const float v[3], float out[3]) {
    float r[3];
    for (int32_t i = 0; i < 3; ++i)
        r[i] = m[0][i] * v[0] + m[1][i] * v[1] + m[2][i] * v[2];
    for (int32_t i = 0; i < 3; ++i)
        out[i] = r[i];
}

// Turns the vector about X until z is about 0 and y holds the length of the (y, z) part. asin only
// covers half a turn, so a negative y takes pi - t: y = -1, z = 0 gives t = pi and a new y of 1.
float Math3DAimStepX(float v[3]) {
    const float a = v[2], b = v[1];
    float t = std::asin(a * AimScale(a, b));
    if (b < 0.0f) t = kPi - t;
    const float c = std::cos(t), s = std::sin(t);
    const float y = v[1] * c + v[2] * s;
    const float z = v[2] * c - v[1] * s;
    v[1] = y;
    v[2] = z;
    return t;
}

// Same method about Y: x goes to about 0 and z takes the length of the (x, z) part. For x = 1, z =
// 0 the angle is about a quarter turn.
float Math3DAimStepY(float v[3]) {
    const float a = v[2], b = v[0];
    float t = std::asin(b * AimScale(a, b));
    if (a < 0.0f) t = kPi - t;
    const float c = std::cos(t), s = std::sin(t);
    const float x = v[0] * c - v[2] * s;
    const float z = v[2] * c + v[0] * s;
    v[0] = x;
    v[2] = z;
    return t;
}

// Here x goes to about 0 and y takes the length. The asin is negated because a positive turn about
// Z carries +X towards +Y: x = 1, y = 0 gives about minus a quarter turn.
float Math3DAimStepZ(float v[3]) {
    const float a = v[1], b = v[0];
    float t = -std::asin(b * AimScale(a, b));
    if (a < 0.0f) t = kPi - t;
    const float c = std::cos(t), s = std::sin(t);
    const float x = v[0] * c + v[1] * s;
    const float y = v[1] * c - v[0] * s;
    v[0] = x;
    v[1] = y;
    return t;
}

// Each step works on the vector left by the one before, so the order changes the angles. In order
// 0 the Z step clears x, the Y step makes z non-negative and the X step leaves the whole length on
// +Y. Each order names each axis once, so all three outputs are written.
void Math3DAim(int32_t order, float x, float y, float z, float out[3]) {
    float v[3] = {x, y, z};
    for (int32_t step : kOrderSteps[BoundOrder(order)]) {
        if (step == 0)
            out[0] = Math3DAimStepX(v);
        else if (step == 1)
            out[1] = Math3DAimStepY(v);
        else
            out[2] = Math3DAimStepZ(v);
    }
}

// Changes the orientation only; the object's stored angles are not updated.
void RotateObject(RynObject* object, float x, float y, float z) {
    if (!object) return;
    float r[3][4];
    Math3DRotationMatrix(x, y, z, r);
    Math3DMultiplyLeft(object->orientation, r);
}

void AimObject(RynObject* object, float x, float y, float z) {
    if (!object) return;
    // The masked flag bits serve directly as the order number, without a shift. Only the angles
    // are written; the orientation stays as it was.
    Math3DAim(int32_t(object->flags & RYN_OBJECT_AXIS_ORDER), x, y, z, object->angles);
}

// The direction runs from the parent to the object: parent (10, 0, 0) and object (10, 5, 0) aim
// along (0, 5, 0).
bool AimObjectAtParent(RynObject* object) {
    if (!object || !object->parent) return false;
    const RynObject& p = *object->parent;
    AimObject(object, object->position[0] - p.position[0], object->position[1] - p.position[1],
              object->position[2] - p.position[2]);
    return true;
}

// Entry i is row i / 3, column i % 3, so i = 5 is [1][2]; the fourth float of each row is skipped.
void Packed3DFromObject(const RynObject& object, Mat9 m) {
    for (int32_t i = 0; i < 9; ++i)
        m[i] = object.orientation[i / 3][i % 3];
}

void Packed3DToObject(RynObject& object, const Mat9 m) {
    for (int32_t i = 0; i < 9; ++i)
        object.orientation[i / 3][i % 3] = m[i];
}

void Packed3DFromObjectSecond(const RynObject& object, Mat9 m) {
    for (int32_t i = 0; i < 9; ++i)
        m[i] = object.packed[i / 3][i % 3];
}

void Packed3DToObjectSecond(RynObject& object, const Mat9 m) {
    for (int32_t i = 0; i < 9; ++i)
        object.packed[i / 3][i % 3] = m[i];
}

void Packed3DIdentity(Mat9 m) {
    // Indices 0, 4 and 8 are the diagonal.
    for (int32_t i = 0; i < 9; ++i)
        m[i] = i % 4 == 0 ? 1.0f : 0.0f;
}

// A positive angle turns +Y towards +Z; the Y version turns +Z towards +X and the Z version +X
// towards +Y, matching the signs in Math3DRotationMatrix.
void Packed3DRotationX(float angle, Mat9 m) {
    const float c = std::cos(angle), s = std::sin(angle);
    const float r[9] = {1, 0, 0, 0, c, -s, 0, s, c};
    for (int32_t i = 0; i < 9; ++i)
        m[i] = r[i];
}

void Packed3DRotationY(float angle, Mat9 m) {
    const float c = std::cos(angle), s = std::sin(angle);
    const float r[9] = {c, 0, s, 0, 1, 0, -s, 0, c};
    for (int32_t i = 0; i < 9; ++i)
        m[i] = r[i];
}

void Packed3DRotationZ(float angle, Mat9 m) {
    const float c = std::cos(angle), s = std::sin(angle);
    const float r[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
    for (int32_t i = 0; i < 9; ++i)
        m[i] = r[i];
}

// Each aim step applies the inverse of its axis rotation, so this product undoes the steps. With
// the angles of Math3DAim for order 0, it carries (0, length, 0) back to about the direction aimed
// at.
void Packed3DRotationMatrix(int32_t order, float x, float y, float z, Mat9 m) {
    // The product follows the aim steps of the order, first step leftmost.
    Packed3DIdentity(m);
    const float angles[3] = {x, y, z};
    for (int32_t step : kOrderSteps[BoundOrder(order)]) {
        float r[9];
        if (step == 0)
            Packed3DRotationX(angles[0], r);
        else if (step == 1)
            Packed3DRotationY(angles[1], r);
        else
            Packed3DRotationZ(angles[2], r);
        Multiply9(m, r, m);
    }
}

void Packed3DMultiplyLeft(Mat9 a, const Mat9 b) {
    Multiply9(b, a, a);
}

void Packed3DMultiplyLeftTransposed(Mat9 a, const Mat9 b) {
    // The transpose is taken into t first (t[1] is b[3]), leaving b unchanged.
    float t[9];
    for (int32_t i = 0; i < 9; ++i)
        t[i] = b[(i % 3) * 3 + i / 3];
    Multiply9(t, a, a);
}

void Packed3DTransform(const Mat9 m, const float v[3], float out[3]) {
    float r[3];
    for (int32_t i = 0; i < 3; ++i)
        r[i] = m[i * 3] * v[0] + m[i * 3 + 1] * v[1] + m[i * 3 + 2] * v[2];
    for (int32_t i = 0; i < 3; ++i)
        out[i] = r[i];
}

void Packed3DTransformTransposed(const Mat9 m, const float v[3], float out[3]) {
    float r[3];
    for (int32_t i = 0; i < 3; ++i)
        r[i] = m[i] * v[0] + m[3 + i] * v[1] + m[6 + i] * v[2];
    for (int32_t i = 0; i < 3; ++i)
        out[i] = r[i];
}

void Packed3DTranspose(Mat9 m) {
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = i + 1; j < 3; ++j) {
            // Starting j at i + 1 swaps each pair once; a full loop would swap twice and change
            // nothing.
            const float t = m[i * 3 + j];
            m[i * 3 + j] = m[j * 3 + i];
            m[j * 3 + i] = t;
        }
}

namespace {
// acos(p / s), or 2pi minus it when `flip`; 0 when s is 0 (no direction to measure).
double AngleOf(double p, double s, bool flip) {
    if (s == 0.0) return 0.0;
    // Rounding can leave p / s just outside -1..1, where acos gives NaN, hence the clamps. acos
    // covers only 0..pi and flip selects the other half: p = 0, s = 1 gives pi / 2, or 3pi / 2
    // with flip.
    double c = p / s;
    if (c > 1.0) c = 1.0;
    if (c < -1.0) c = -1.0;
    const double a = std::acos(c);
    return flip ? double(kTwoPi) - a : a;
}

float ToAngle(double a) {
    float f = static_cast<float>(a);
    if (f < 0.0f) f = 0.0f;
    if (f > kTwoPi) f = kTwoPi;
    return f;
}

// Peels off z, then y, then x: each angle is measured from two entries of the work copy, and the
// turns by z and y are undone there before the next angle is read. For a quarter turn about Z,
// w[0][0] = 0 and w[1][0] = 1 give z = pi / 2, and the rest is then the identity.
void AnglesOf(const Mat9 m, float& ox, float& oy, float& oz, bool singleTest) {
    double w[3][3];
    for (int32_t i = 0; i < 9; ++i)
        w[i / 3][i % 3] = m[i];
    double s = std::sqrt(w[0][0] * w[0][0] + w[1][0] * w[1][0]);
    const double z = AngleOf(w[0][0], s, s != 0.0 && w[1][0] / s < 0.0);
    // Turning rows 0 and 1 by -z brings w[1][0] to about 0, which the y measurement relies on.
    const double cz = std::cos(-z), sz = std::sin(-z);
    for (int32_t c = 0; c < 3; ++c) {
        const double a = w[0][c], b = w[1][c];
        w[0][c] = a * cz - b * sz;
        w[1][c] = a * sz + b * cz;
    }
    double y;
    // Two entries this small are mostly rounding noise, so the first column is used instead. With
    // w[0][2] = 0 and w[2][2] = -0.00000004 the other branch would answer pi, where a w[0][0] of 1
    // and a w[2][0] of 0 give 0.
    if (std::fabs(w[0][2]) <= 1e-7 && std::fabs(w[2][2]) <= 1e-7) {
        s = std::sqrt(w[2][0] * w[2][0] + w[0][0] * w[0][0]);
        y = AngleOf(w[0][0], s, s != 0.0 && w[2][0] / s > 0.0);
    } else {
        s = std::sqrt(w[0][2] * w[0][2] + w[2][2] * w[2][2]);
        y = AngleOf(w[2][2], s, s != 0.0 && w[0][2] / s < 0.0);
    }
    const double cy = std::cos(-y), sy = std::sin(-y);
    for (int32_t c = 0; c < 3; ++c) {
        const double a = w[0][c], b = w[2][c];
        w[0][c] = a * cy + b * sy;
        w[2][c] = b * cy - a * sy;
    }
    double x;
    double t12 = std::fabs(w[1][2]), t22 = std::fabs(w[2][2]);
    // Rounding to float matters only right at the limit: exactly 1e-7 passes as a double, but its
    // nearest float is slightly larger and fails.
    if (singleTest) {
        t12 = double(static_cast<float>(t12));
        t22 = double(static_cast<float>(t22));
    }
    if (t12 <= 1e-7 && t22 <= 1e-7) {
        s = std::sqrt(w[2][1] * w[2][1] + w[1][1] * w[1][1]);
        x = AngleOf(w[1][1], s, s != 0.0 && w[2][1] / s < 0.0);
    } else {
        s = std::sqrt(w[1][2] * w[1][2] + w[2][2] * w[2][2]);
        x = AngleOf(w[2][2], s, s != 0.0 && w[1][2] / s > 0.0);
    }
    ox = ToAngle(x);
    oy = ToAngle(y);
    oz = ToAngle(z);
}
} // namespace

void Packed3DAngles(const Mat9 m, float& x, float& y, float& z) {
    AnglesOf(m, x, y, z, false);
}

void Packed3DAnglesSingle(const Mat9 m, float& x, float& y, float& z) {
    AnglesOf(m, x, y, z, true);
}
