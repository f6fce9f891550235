// The plane a picture shows: what --plane and --up say, their checks, and the frame that maps the
// picture square's points to points in space (x, y, z in a0, the nucleus at the origin).
#pragma once

#include <optional>
#include <string>

namespace numerics {

struct Vector3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// The planes --plane names, and a plane given by its normal.
enum class PlaneName { xz, xy, yz, by_normal };

// What --plane says: a named plane through the nucleus, or the normal (A, B, C) and the offset D in
// a0 of the plane from the nucleus along the unit normal.
struct PlaneChoice {
    PlaneName name = PlaneName::xz;
    Vector3 normal{0.0, -1.0, 0.0};
    double offset_a0 = 0.0;
};

// The plane as the picture draws it: centre is the point of the plane nearest the nucleus, right
// and up the unit vectors along which the picture's s and t grow, normal = right × up (towards the
// viewer). No component of centre is -0, so that a point of a plane through the nucleus has +0
// where it has no extent.
struct PlaneFrame {
    Vector3 centre{};
    Vector3 right{0.0, 0.0, 1.0};
    Vector3 up{-1.0, 0.0, 0.0};
    Vector3 normal{0.0, -1.0, 0.0};
    // True for --plane xz without --up: the plane through the quantisation axis that the program
    // has always drawn, in its own orientation.
    bool axis_plane = true;
};

// Parses --plane: "xz", "xy", "yz" or "A,B,C" or "A,B,C:D" with decimal numbers. The error, naming
// --plane, for text of another form and for a zero normal; empty when plane was set.
std::string parse_plane(const std::string& text, PlaneChoice& plane);
// Parses --up: "X,Y,Z", not all 0. The error, naming --up; empty when up was set.
std::string parse_up(const std::string& text, Vector3& up);

// The frame of the plane for a picture of the given radius, up (projected into the plane) the
// direction drawn upward. Without up: for xz the program's orientation (right is +z, the
// quantisation axis, up is -x, so that the picture's b grows along +x downward), for xy +y, for yz
// +z, and for a plane by its normal +z, or +y where the normal lies within 0.06° of the z axis. The
// error, naming --plane or --up, for an offset that does not lie within the radius (|D| >= radius)
// and for an up within 1e-6 rad of parallel to the normal; empty when frame was set.
std::string plane_frame_of(const PlaneChoice& plane, const std::optional<Vector3>& up,
                           double radius_a0, PlaneFrame& frame);

// The point centre + s·right + t·up.
inline Vector3 plane_point(const PlaneFrame& frame, double s, double t) {
    return {frame.centre.x + s * frame.right.x + t * frame.up.x,
            frame.centre.y + s * frame.right.y + t * frame.up.y,
            frame.centre.z + s * frame.right.z + t * frame.up.z};
}
// The point of the picture square's (a, b), where a grows to the right and b downward as the
// pictures have always drawn them: plane_point(frame, a, -b). For the axis plane this is exactly
// (b, +0, a), the point the program's tables evaluate at (a, b).
inline Vector3 square_point(const PlaneFrame& frame, double a, double b) {
    return plane_point(frame, a, -b);
}

}  // namespace numerics
