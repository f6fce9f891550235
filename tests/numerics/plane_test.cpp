// The picture planes: the named planes' frames, the axis plane point for point as the program has
// always drawn it, oblique frames, and the errors of --plane and --up.
#include "numerics/plane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>

namespace numerics {

// Checks the way from option text to points in space. parse_plane fills a PlaneChoice, parse_up an
// optional direction, and plane_frame_of combines them with the picture's radius into a
// PlaneFrame, from which plane_point and square_point compute positions. Each of the first three
// returns an error text, empty on success, so a later step is only meaningful once the earlier
// ones returned "". The stream operator serves the failure messages and sits in namespace numerics
// because argument-dependent lookup searches there for a Vector3.
std::ostream& operator<<(std::ostream& out, const Vector3& v) {
    return out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

}  // namespace numerics

namespace {

using numerics::PlaneChoice;
using numerics::PlaneFrame;
using numerics::Vector3;

double dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Right-handed: x × y = z. The check that right × up equals the normal relies on this order;
// swapping the arguments flips the sign.
Vector3 cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// == alone takes 0.0 and -0.0 for equal, so the sign bits are compared as well. A NaN equals
// nothing, itself included.
bool same_bits(const Vector3& a, const Vector3& b) {
    auto same = [](double p, double q) { return p == q && std::signbit(p) == std::signbit(q); };
    return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z);
}

// A tolerance of 0 asks for equal values, though 0.0 and -0.0 still pass, unlike in same_bits.
void expect_near(const Vector3& actual, const Vector3& expected, double tolerance,
                 const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what << ": " << actual << " vs " << expected;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what << ": " << actual << " vs " << expected;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what << ": " << actual << " vs " << expected;
}

// The frame of --plane text (and --up text, if any) for a picture of radius 20.
PlaneFrame frame_of(const std::string& plane_text, const std::string& up_text = {}) {
    PlaneChoice plane;
    // EXPECT rather than ASSERT, because ASSERT macros return without a value and so compile only
    // in void functions.
    EXPECT_EQ(numerics::parse_plane(plane_text, plane), "");
    std::optional<Vector3> up;
    if (!up_text.empty()) {
        // parse_up writes through a reference, so the optional must hold a vector before it is
        // dereferenced. With no text it stays empty, and plane_frame_of picks the direction
        // itself.
        up.emplace();
        EXPECT_EQ(numerics::parse_up(up_text, *up), "");
    }
    PlaneFrame frame;
    EXPECT_EQ(numerics::plane_frame_of(plane, up, 20.0, frame), "");
    return frame;
}

// In the xz frame the picture's horizontal is z and its upward direction is -x, so the normal is z
// × (-x) = -y. The zeros must be +0, since same_bits compares signs.
TEST(PlaneFrame, OfTheNamedPlanesAreTheAxesExactly) {
    struct Case {
        const char* text;
        Vector3 right, up, normal;
    };
    const Case cases[] = {
        {"xz", {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}},
        {"xy", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"yz", {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        const PlaneFrame frame = frame_of(c.text);
        EXPECT_TRUE(same_bits(frame.right, c.right)) << c.text << " right " << frame.right;
        EXPECT_TRUE(same_bits(frame.up, c.up)) << c.text << " up " << frame.up;
        EXPECT_TRUE(same_bits(frame.normal, c.normal)) << c.text << " normal " << frame.normal;
        EXPECT_TRUE(same_bits(frame.centre, {})) << c.text << " centre " << frame.centre;
        EXPECT_EQ(frame.axis_plane, std::string(c.text) == "xz") << c.text;
    }
    // The default choice is the axis plane too.
    PlaneFrame frame;
    // Cleared first, so that the true expected below can only have been written by plane_frame_of.
    frame.axis_plane = false;
    EXPECT_EQ(numerics::plane_frame_of(PlaneChoice{}, std::nullopt, 1.0, frame), "");
    EXPECT_TRUE(frame.axis_plane);
}

TEST(PlaneFrame, OfXzGivesEachSquarePointThePointTheTablesEvaluate) {
    // The tables take a along the quantisation axis z and b across it, in the half-plane φ = 0
    // for b > 0 and φ = π for b < 0: the point (b, +0, a), bit for bit.
    const PlaneFrame frame = frame_of("xz");
    const double values[] = {0.0, -0.0, 1.0 / 3, -7.25, 1e-300, -19.999999999999996, 1416.0};
    for (double a : values) {
        for (double b : values) {
            const Vector3 point = numerics::square_point(frame, a, b);
            EXPECT_EQ(point.x, b) << "a=" << a << " b=" << b;
            EXPECT_EQ(point.z, a) << "a=" << a << " b=" << b;
            // The sign of a zero y decides the angle on the negative side: atan2(+0, -2) is π but
            // atan2(-0, -2) is -π.
            EXPECT_TRUE(point.y == 0 && !std::signbit(point.y)) << "a=" << a << " b=" << b;
            // With y zero the left side is b² + a², and floating-point addition commutes, so the
            // squared distance can be required to match exactly.
            EXPECT_EQ(point.x * point.x + point.y * point.y + point.z * point.z, a * a + b * b);
        }
    }
}

TEST(PlaneFrame, OfAnObliquePlaneIsOrthonormalWithItsCentreNearestTheNucleus) {
    struct Case {
        const char* plane;
        const char* up;  // empty: the default
        // Only the direction counts, as the test scales it to length 1. All zeros skip the check,
        // as in the row with normal 0.3,-4e2,1e-3.
        Vector3 expected_up;
    };
    // First row: the unit normal is (1, 2, -2) / 3, and z has the part -2/3 along it. Taking that
    // part away leaves (0, 0, 1) + 2/3 · (1, 2, -2) / 3 = (2, 4, 5) / 9.
    const Case cases[] = {
        {"1,2,-2:1.5", "", {2.0 / 9, 4.0 / 9, 5.0 / 9}},  // +z projected
        {"1,2,-2:-7", "3,-1,4", {34.0 / 9, 5.0 / 9, 22.0 / 9}},
        {"0,1,0", "", {0, 0, 1}},
        {"1e-5,0,-1", "", {0, 1, 0}},  // the normal all but along z: +y instead
        {"0.3,-4e2,1e-3:0", "1,1,1", {}},
        {"1e-200,1e-200,0:19.5", "0,0,-1", {0, 0, -1}},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.plane) + " up " + c.up;
        PlaneChoice plane;
        // Parsed again because frame_of returns the frame alone, while the checks below need the
        // normal and offset as given.
        ASSERT_EQ(numerics::parse_plane(c.plane, plane), "") << what;
        const PlaneFrame frame = frame_of(c.plane, c.up);
        EXPECT_FALSE(frame.axis_plane) << what;
        EXPECT_NEAR(dot(frame.right, frame.right), 1, 1e-15) << what;
        EXPECT_NEAR(dot(frame.up, frame.up), 1, 1e-15) << what;
        EXPECT_NEAR(dot(frame.right, frame.up), 0, 1e-15) << what;
        expect_near(cross(frame.right, frame.up), frame.normal, 1e-15, what + " right × up");
        // The normal points along (A, B, C), and the centre lies on the plane at D from the
        // nucleus, where the plane is nearest to it.
        const double largest = std::max(
            {std::fabs(plane.normal.x), std::fabs(plane.normal.y), std::fabs(plane.normal.z)});
        // Dividing by the largest component keeps the squares in range: 1e-200,1e-200,0 becomes
        // (1, 1, 0) with length √2, whereas 1e-200 squared would underflow to 0.
        const Vector3 along{plane.normal.x / largest, plane.normal.y / largest,
                            plane.normal.z / largest};
        const double length = std::sqrt(dot(along, along));
        // For a unit normal this product reaches the full length only if both point the same way;
        // a reversed normal would give -length.
        EXPECT_NEAR(dot(frame.normal, along), length, 1e-15 * length) << what;
        // D is a signed distance along the unit normal, not a multiple of (A, B, C): 1,2,-2:1.5
        // puts the centre at (0.5, 1, -1), which is 1.5 from the nucleus.
        EXPECT_NEAR(dot(frame.centre, frame.normal), plane.offset_a0, 1e-14) << what;
        expect_near(cross(frame.centre, frame.normal), {}, 1e-14, what + " centre ∥ normal");
        const Vector3 point = numerics::plane_point(frame, 3.5, -11.0);
        EXPECT_NEAR(dot(point, frame.normal), plane.offset_a0, 1e-13) << what;
        // Pythagoras, as the offset and the two steps are perpendicular: D = 1.5 gives 2.25 +
        // 12.25 + 121 = 135.5. A step along right or up of the wrong length would show here.
        const double distance_squared = plane.offset_a0 * plane.offset_a0 + 3.5 * 3.5 + 11.0 * 11.0;
        EXPECT_NEAR(dot(point, point), distance_squared, 1e-14 * distance_squared) << what;
        // Up is the given direction's part in the plane.
        if (c.expected_up.x != 0 || c.expected_up.y != 0 || c.expected_up.z != 0) {
            const double up_length = std::sqrt(dot(c.expected_up, c.expected_up));
            expect_near(frame.up,
                        {c.expected_up.x / up_length, c.expected_up.y / up_length,
                         c.expected_up.z / up_length},
                        1e-15, what + " up");
        }
        // The picture's b grows downward.
        expect_near(numerics::square_point(frame, 2.0, 5.0),
                    numerics::plane_point(frame, 2.0, -5.0), 0, what + " square point");
    }
    // A named plane takes --up too: xz seen as a front view, z up and x to the right.
    const PlaneFrame front = frame_of("xz", "0,0,1");
    // right is up × normal = (0, 0, 1) × (0, -1, 0) = (1, 0, 0). The plane is still xz, but its
    // horizontal is no longer z, so axis_plane must be false.
    expect_near(front.right, {1, 0, 0}, 0, "xz up z, right");
    EXPECT_FALSE(front.axis_plane);
}

TEST(PlaneFrame, ErrorsNameTheirOption) {
    struct Case {
        const char* plane;
        const char* up;  // nullptr: not given
        // The expected start of the error; the rest of a longer message is left unchecked.
        const char* message;
    };
    // An offset equal to the radius is refused as well as a larger one. The parallel errors print
    // the parsed numbers, not the typed text, so xz appears as 0,-1,0 and 1e-9 as 1e-09.
    const Case cases[] = {
        {"", nullptr, "--plane: \"\" is not xz, xy, yz or A,B,C[:D]"},
        {"zx", nullptr, "--plane: \"zx\" is not"},
        {"xz:1", nullptr, "--plane: \"xz:1\" is not"},
        {"1,2", nullptr, "--plane: \"1,2\" is not"},
        {"1,2,3,4", nullptr, "--plane: \"1,2,3,4\" is not"},
        {"1,,3", nullptr, "--plane: \"1,,3\" is not"},
        {"1,2,3:", nullptr, "--plane: \"1,2,3:\" is not"},
        {"1,2,3:1:2", nullptr, "--plane: \"1,2,3:1:2\" is not"},
        {" 1,2,3", nullptr, "--plane: \" 1,2,3\" is not"},
        {"1,2,0x3", nullptr, "--plane: \"1,2,0x3\" is not"},
        {"1,2,inf", nullptr, "--plane: \"1,2,inf\" is not"},
        {"1e999,0,0", nullptr, "--plane: \"1e999,0,0\" is not"},
        {"1.,.5,-.e1", nullptr, "--plane: \"1.,.5,-.e1\" is not"},
        {"0,0,0", nullptr, "--plane 0,0,0: the normal A,B,C is zero"},
        {"-0,0.0,0e5:3", nullptr, "--plane -0,0.0,0e5:3: the normal A,B,C is zero"},
        {"0,0,1:20", nullptr, "--plane 0,0,1:20: the offset lies beyond the radius 20"},
        {"0,0,1:-25.5", nullptr, "--plane 0,0,1:-25.5: the offset lies beyond the radius 20"},
        {"xz", "0,1", "--up: \"0,1\" is not X,Y,Z (such as 0,0,1)"},
        {"xz", "up", "--up: \"up\" is not"},
        {"xz", "0,0,0", "--up 0,0,0: the vector is zero"},
        {"xz", "0,-2,0", "--up 0,-2,0: parallel to the normal of --plane 0,-1,0"},
        {"xy", "0,0,3", "--up 0,0,3: parallel to the normal of --plane 0,0,1"},
        {"1,1,0", "1,1,1e-9", "--up 1,1,1e-09: parallel to the normal of --plane 1,1,0"},
    };
    for (const Case& c : cases) {
        PlaneChoice plane;
        std::string error = numerics::parse_plane(c.plane, plane);
        std::optional<Vector3> up;
        // Each step runs only if the one before gave no error, so a row meant for --up or the
        // offset needs a plane that parses.
        if (error.empty() && c.up) {
            up.emplace();
            error = numerics::parse_up(c.up, *up);
        }
        const PlaneFrame untouched;
        PlaneFrame frame = untouched;
        // A marker no frame here would produce by chance: if it survives, a failing plane_frame_of
        // has left its output alone.
        frame.centre.x = 123;
        if (error.empty()) error = numerics::plane_frame_of(plane, up, 20.0, frame);
        // An empty error yields an empty prefix, so a row that is wrongly accepted fails here too.
        EXPECT_EQ(error.substr(0, std::string(c.message).size()), c.message)
            << c.plane << " up " << (c.up ? c.up : "-") << ": " << error;
        EXPECT_EQ(frame.centre.x, 123) << c.plane << ": the frame was set";
    }
    // Just within the radius, and decimal forms the parser takes.
    PlaneChoice plane;
    // A leading plus, a bare point on either side of the digits and a capital E are all accepted;
    // the refused "-.e1" above differs in having no digit before its exponent.
    EXPECT_EQ(numerics::parse_plane("+1.,.5,-2E-1:-19.99", plane), "");
    EXPECT_EQ(plane.normal.x, 1.0);
    EXPECT_EQ(plane.normal.z, -0.2);
    EXPECT_EQ(plane.offset_a0, -19.99);
    PlaneFrame frame;
    EXPECT_EQ(numerics::plane_frame_of(plane, std::nullopt, 20.0, frame), "");
}

}  // namespace
