#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace nano {

struct PathPoint {
    double x, y;
};

// One command of a glyph's path data, as the builder writes it: absolute
// M, L, Q and C with their points, and Z.
struct GlyphCommand {
    char command;
    int points;                       // 0 for Z, 1 for M and L, 2 for Q, 3 for C
    std::array<PathPoint, 3> to;      // the points read, in order
};

// Reads a glyph's path data command by command.
class GlyphPathReader {
public:
    explicit GlyphPathReader(std::string_view data) : data_(data) {}

    // The next command, or nothing at the end or where the data cannot be
    // read (then failed() is true).
    std::optional<GlyphCommand> next();
    bool failed() const { return failed_; }

private:
    bool number(double& value);

    std::string_view data_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

}  // namespace nano
