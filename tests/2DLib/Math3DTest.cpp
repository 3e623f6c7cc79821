/*
 * Checks the 3D aiming and rotation arithmetic and the classes that apply it to a RynObject. The
 * functions are tested on plain vectors and matrices first, mostly through properties such as a
 * preserved length or a matrix that survives a round trip through its angles. The drawable and
 * cursor tests then attach an object with SetObject, call a method and read the result directly
 * from the object's own fields.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "2DLib/3DCursor.h"
#include "2DLib/Math3D.h"
#include "2DLib/Ryn2D_3DObject.h"
#include "Ryn.h"

namespace {

// Starts from zeroed fields, so flags and position are 0 and the parent is null; the orientation
// then needs the identity, since a zero matrix would flatten everything.
RynObject MakeObject() {
    RynObject o{};
    Math3DIdentity(o.orientation);
    return o;
}

} // namespace

TEST(Math3DTest, AimingAlongNothingGivesZeroAngles) {
    for (int32_t order = 0; order < 6; ++order) {
        // Preset to 9 so that zeros must have been written by the call.
        float a[3] = {9, 9, 9};
        Math3DAim(order, 0, 0, 0, a);
        EXPECT_EQ(a[0], 0.0f) << order;
        EXPECT_EQ(a[1], 0.0f) << order;
        EXPECT_EQ(a[2], 0.0f) << order;
    }
}

TEST(Math3DTest, NegativeReferenceComponentTurnsBeyondAQuarter) {
    // A quotient alone cannot tell (-1, 0.2) from (1, -0.2); the sign of the reference component
    // must be used as well. Here the angle is about 2.94, beyond the quarter turn of 1.57.
    float v[3] = {0.0f, -1.0f, 0.2f};
    EXPECT_GT(Math3DAimStepX(v), 3.1415927f / 2);
    float w[3] = {0.2f, 0.0f, -1.0f};
    EXPECT_GT(Math3DAimStepY(w), 3.1415927f / 2);
    float u[3] = {0.0f, -1.0f, 0.0f};
    EXPECT_NEAR(Math3DAimStepZ(u), 3.1415927f, 1e-6f);
}

TEST(Math3DTest, AimStepsTurnTheDirectionOntoOneAxis) {
    // Order 0 runs Z, Y, X: Z and Y clear x, X clears z, leaving the length along y.
    const float dirs[][3] = {{1, 2, 3}, {-4, 1, 0.5f}, {0.3f, -2, -1}, {5, 0, 0}};
    for (const auto& d : dirs) {
        float v[3] = {d[0], d[1], d[2]};
        // Taken before the steps, which change v in place. For {1, 2, 3} it is the root of 14,
        // about 3.742, and that is what v[1] must hold at the end.
        const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        Math3DAimStepZ(v);
        Math3DAimStepY(v);
        Math3DAimStepX(v);
        EXPECT_NEAR(v[0], 0.0f, 1e-3f);
        EXPECT_NEAR(v[2], 0.0f, 1e-3f);
        EXPECT_NEAR(v[1], len, 1e-3f);
    }
}

TEST(Math3DTest, RotationMatrixIsRzRyRx) {
    float r[3][4];
    Math3DRotationMatrix(0.3f, -0.4f, 1.1f, r);
    float p[9];
    Packed3DRotationMatrix(0, 0.3f, -0.4f, 1.1f, p);
    // The packed matrix has nine floats row by row, so p[5] is compared with r[1][2]; the fourth
    // float of each row in r is left out.
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_NEAR(r[i / 3][i % 3], p[i], 1e-6f) << i;
}

TEST(Math3DTest, AnglesComeBackFromTheirMatrix) {
    const float cases[][3] = {
        {0.3f, -0.4f, 1.1f}, {-1.2f, 0.2f, -2.5f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.2f, 3.0f}};
    for (const auto& c : cases) {
        float m[9];
        Packed3DRotationMatrix(0, c[0], c[1], c[2], m);
        float x, y, z;
        Packed3DAngles(m, x, y, z);
        // The matrices are compared and not the angles, because different angles can describe the
        // same turn: -1.2 cannot come back as such when x must be at least 0.
        float back[9];
        Packed3DRotationMatrix(0, x, y, z, back);
        for (int32_t i = 0; i < 9; ++i)
            EXPECT_NEAR(back[i], m[i], 1e-5f) << i;
        EXPECT_GE(x, 0.0f);
        EXPECT_LE(z, 6.2831855f);
    }
    float zero[9] = {};
    float x = -1, y = -1, z = -1;
    Packed3DAnglesSingle(zero, x, y, z);
    EXPECT_EQ(x + y + z, 0.0f);
}

TEST(Math3DTest, RotatingByNothingKeepsOrientationAndClearsFourthFloats) {
    RynObject o = MakeObject();
    // This value makes the matrix no pure rotation, so it would be lost if the orientation were
    // rebuilt from angles instead of multiplied.
    o.orientation[0][1] = 0.5f;
    o.orientation[1][3] = 7.0f;
    CRyn2D_3DObject drawable;
    drawable.SetObject(&o);
    drawable.Rotate(0, 0, 0);
    EXPECT_FLOAT_EQ(o.orientation[0][1], 0.5f);
    EXPECT_FLOAT_EQ(o.orientation[1][1], 1.0f);
    EXPECT_EQ(o.orientation[1][3], 0.0f);
    // The sine of a quarter turn is 1 and lands in row 1, column 0.
    drawable.Rotate(0, 0, 3.1415927f / 2);
    EXPECT_NEAR(o.orientation[1][0], 1.0f, 1e-6f);
}

TEST(Math3DTest, HidingSetsTheObjectFlagAndKeepsTheOthers) {
    RynObject o = MakeObject();
    o.flags = 0x3 | 0x100;
    CRyn2D_3DObject drawable;
    drawable.SetObject(&o);
    drawable.SetVisible(false);
    EXPECT_EQ(o.flags, 0x3u | 0x100u | RYN_OBJECT_HIDDEN);
    drawable.SetVisible(true);
    EXPECT_EQ(o.flags, 0x3u | 0x100u);
    EXPECT_TRUE(drawable.SetObjectPosition(1, 2, 3));
    EXPECT_EQ(o.position[2], 3.0f);
    // After Reset the drawable has no object, so the same call that succeeded above now reports
    // false.
    drawable.Reset();
    EXPECT_FALSE(drawable.SetObjectPosition(1, 2, 3));
}

TEST(Math3DTest, AimUsesTheObjectsAxisOrderAndParent) {
    RynObject parent = MakeObject();
    RynObject o = MakeObject();
    o.parent = &parent;
    // The axis order is read from the flags, which is why the same 5 is passed to Math3DAim below.
    // The parent sits at the origin, so the object's position is itself the direction.
    o.flags = 5;
    o.position[0] = 3;
    o.position[1] = -2;
    o.position[2] = 1;
    float expected[3];
    Math3DAim(5, 3, -2, 1, expected);
    ASSERT_TRUE(AimObjectAtParent(&o));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(o.angles[i], expected[i]);
    C3DCursor cursor;
    cursor.SetObject(&o);
    // Attaching to the cursor replaces the flags outright: the 5 is gone.
    EXPECT_EQ(o.flags, 0x8000u);
    cursor.Aim(0, 0, 0);
    EXPECT_EQ(o.angles[0] + o.angles[1] + o.angles[2], 0.0f);
    // Starts at ones so that the zero size of a hidden cursor must have been written.
    Point3 size{1, 1, 1};
    cursor.SetVisible(false);
    cursor.GetSize(size);
    EXPECT_EQ(size, (Point3{0, 0, 0}));
}
