#pragma once
// Rotation routines for the graphics library's 3D objects: rotation matrices from angles,
// their products and vector transforms, and the angles that point an object's axis along a
// direction, for six axis orders. Two forms: the object's 3x4 rows (the fourth float of each
// row unused) and packed nine-float 3x3 matrices. Single precision, as the library uses.
#include <cstdint>

struct RynObject;

using Mat34 = float[3][4];
using Mat9 = float[9];

// ---- the object's rows ----
void Math3DIdentity(Mat34 m);
// R = Rz(z) * Ry(y) * Rx(x).
void Math3DRotationMatrix(float x, float y, float z, Mat34 r);
// a = b * a (fourth floats cleared).
void Math3DMultiplyLeft(Mat34 a, const Mat34 b);
// out = m * v and out = transpose(m) * v.
void Math3DTransform(const Mat34 m, const float v[3], float out[3]);
void Math3DTransformTransposed(const Mat34 m, const float v[3], float out[3]);
// Angles that point the axis of the order along (x, y, z): X to out[0], Y to out[1], Z to out[2].
void Math3DAim(int32_t order, float x, float y, float z, float out[3]);

// The three steps of the aim routine; each turns the vector and answers its angle.
float Math3DAimStepX(float v[3]);
float Math3DAimStepY(float v[3]);
float Math3DAimStepZ(float v[3]);

// ---- objects ----
// The object's orientation becomes R(x, y, z) * orientation; nothing for null.
void RotateObject(RynObject* object, float x, float y, float z);
// The aim angles written into the object with its axis order; nothing for null.
void AimObject(RynObject* object, float x, float y, float z);
// Aims along the object's position minus its parent's; false without object or parent.
bool AimObjectAtParent(RynObject* object);

// ---- packed 3x3 ----
void Packed3DFromObject(const RynObject& object, Mat9 m); // the block at the orientation
void Packed3DToObject(RynObject& object, const Mat9 m);
void Packed3DFromObjectSecond(const RynObject& object, Mat9 m); // the second block
void Packed3DToObjectSecond(RynObject& object, const Mat9 m);
void Packed3DIdentity(Mat9 m);
void Packed3DRotationX(float angle, Mat9 m);
void Packed3DRotationY(float angle, Mat9 m);
void Packed3DRotationZ(float angle, Mat9 m);
// The rotation of three angles in one of six orders; order 0 is Rz * Ry * Rx.
void Packed3DRotationMatrix(int32_t order, float x, float y, float z, Mat9 m);
void Packed3DMultiplyLeft(Mat9 a, const Mat9 b);           // a = b * a
void Packed3DMultiplyLeftTransposed(Mat9 a, const Mat9 b); // a = transpose(b) * a
void Packed3DTransform(const Mat9 m, const float v[3], float out[3]);
void Packed3DTransformTransposed(const Mat9 m, const float v[3], float out[3]);
void Packed3DTranspose(Mat9 m);
// Angles x, y, z in 0..2pi of a rotation Rz * Ry * Rx. A degenerate matrix (a zero square
// root) gives 0 for the angle concerned.
void Packed3DAngles(const Mat9 m, float& x, float& y, float& z);
// The same with the last test made on single-precision values.
void Packed3DAnglesSingle(const Mat9 m, float& x, float& y, float& z);
