// Parsing --plane and --up, and the orthonormal frame of the plane they give.
#include "numerics/plane.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace numerics {

namespace {

const char* const plane_form = "xz, xy, yz or A,B,C[:D] (such as 1,1,0 or 0,0,1:2.5)";
const char* const up_form = "X,Y,Z (such as 0,0,1)";

// An up within this angle (rad) of the normal leaves no direction to draw upward.
constexpr double parallel_sine = 1e-6;
// A normal within this angle (rad) of the z axis takes +y as its default up instead of +z.
constexpr double near_z_sine = 1e-3;

std::string number_text(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string vector_text(const Vector3& v) {
    return number_text(v.x) + "," + number_text(v.y) + "," + number_text(v.z);
}

// A decimal number: a sign, digits with at most one point (a digit at least), an exponent. The
// syntax is checked here so that strtod, read in the C locale, takes nothing more.
bool read_number(const std::string& text, double& value) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            digits = true;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        const std::size_t first = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        if (i == first) return false;
    }
    if (i != text.size()) return false;
    value = std::strtod(text.c_str(), nullptr);
    return std::isfinite(value);
}

// "X,Y,Z" as three numbers.
bool read_vector(const std::string& text, Vector3& v) {
    std::array<double*, 3> parts{&v.x, &v.y, &v.z};
    std::size_t start = 0;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const std::size_t comma = k + 1 < parts.size() ? text.find(',', start) : text.size();
        if (comma == std::string::npos) return false;
        if (!read_number(text.substr(start, comma - start), *parts[k])) return false;
        start = comma + 1;
    }
    return true;
}

bool is_zero(const Vector3& v) {
    return v.x == 0 && v.y == 0 && v.z == 0;
}

double dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector3 cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vector3 scaled(const Vector3& v, double factor) {
    return {v.x * factor, v.y * factor, v.z * factor};
}

// The vector of length 1 along v (not zero), scaled first by its largest component so that
// neither tiny nor huge components overflow or underflow in the squares.
Vector3 unit(const Vector3& v) {
    const double largest = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    const Vector3 w = scaled(v, 1 / largest);
    return scaled(w, 1 / std::sqrt(dot(w, w)));
}

// The normal and the default up of a named plane; by_normal has neither.
struct NamedAxes {
    Vector3 normal{};
    Vector3 up{};
};

NamedAxes named_axes(PlaneName name) {
    switch (name) {
        case PlaneName::xz:
            return {{0, -1, 0}, {-1, 0, 0}};
        case PlaneName::xy:
            return {{0, 0, 1}, {0, 1, 0}};
        case PlaneName::yz:
            return {{1, 0, 0}, {0, 0, 1}};
        case PlaneName::by_normal:
            break;
    }
    return {};
}

Vector3 default_up(PlaneName name, const Vector3& unit_normal) {
    if (name != PlaneName::by_normal) return named_axes(name).up;
    const Vector3 z{0, 0, 1};
    const Vector3 across = cross(z, unit_normal);
    return std::sqrt(dot(across, across)) < near_z_sine ? Vector3{0, 1, 0} : z;
}

}  // namespace

std::string parse_plane(const std::string& text, PlaneChoice& plane) {
    if (text == "xz" || text == "xy" || text == "yz") {
        plane.name = text == "xz" ? PlaneName::xz : text == "xy" ? PlaneName::xy : PlaneName::yz;
        plane.normal = named_axes(plane.name).normal;
        plane.offset_a0 = 0;
        return {};
    }
    const std::size_t colon = text.find(':');
    Vector3 normal;
    double offset = 0;
    if (!read_vector(text.substr(0, colon), normal) ||
        (colon != std::string::npos && !read_number(text.substr(colon + 1), offset)))
        return "--plane: \"" + text + "\" is not " + plane_form;
    if (is_zero(normal)) return "--plane " + text + ": the normal A,B,C is zero";
    plane.name = PlaneName::by_normal;
    plane.normal = normal;
    plane.offset_a0 = offset;
    return {};
}

std::string parse_up(const std::string& text, Vector3& up) {
    Vector3 read;
    if (!read_vector(text, read)) return "--up: \"" + text + "\" is not " + up_form;
    if (is_zero(read)) return "--up " + text + ": the vector is zero";
    up = read;
    return {};
}

std::string plane_frame_of(const PlaneChoice& plane, const std::optional<Vector3>& up,
                           double radius_a0, PlaneFrame& frame) {
    if (is_zero(plane.normal)) return "--plane: the normal A,B,C is zero";
    if (plane.offset_a0 != 0 && !(std::fabs(plane.offset_a0) < radius_a0))
        return "--plane " + vector_text(plane.normal) + ":" + number_text(plane.offset_a0) +
               ": the offset lies beyond the radius " + number_text(radius_a0) +
               " (|D| must be below it)";
    if (up && is_zero(*up)) return "--up: the vector is zero";
    const Vector3 normal = unit(plane.normal);
    const Vector3 upward = unit(up ? *up : default_up(plane.name, normal));
    // up × normal is as long as the sine of their angle, and normal × (up × normal) is up's part
    // in the plane, formed without the cancellation of up - (up·normal)·normal.
    const Vector3 across = cross(upward, normal);
    if (std::sqrt(dot(across, across)) < parallel_sine)
        return "--up " + vector_text(up ? *up : upward) + ": parallel to the normal of --plane " +
               vector_text(plane.normal);
    PlaneFrame result;
    result.normal = normal;
    result.up = unit(cross(normal, across));
    result.right = cross(result.up, normal);
    // Adding +0 turns a -0 into +0 and leaves every other value as it is.
    result.centre = {plane.offset_a0 * normal.x + 0.0, plane.offset_a0 * normal.y + 0.0,
                     plane.offset_a0 * normal.z + 0.0};
    result.axis_plane = plane.name == PlaneName::xz && !up;
    frame = result;
    return {};
}

}  // namespace numerics
