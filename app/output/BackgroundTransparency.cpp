#include "BackgroundTransparency.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

// Pixels this close to the background in every channel are the background
// itself: exactly its colour when the border is flat, more when the border is
// noisy, as a generated picture's is, but never above MaxNoiseLevels.
constexpr int MaxNoiseLevels = 12;
// Corners of another colour than the rest of the border are the background
// when they differ from it by more than the border's noise and this.
constexpr int LeastCornerLevels = 6;
// Background-coloured bands narrower than 2 x OpeningRadius + 1 pixels, such
// as where a gradient inside the picture passes through the background
// colour, belong to the picture.
constexpr int OpeningRadius = 1;
// How far a pixel of the background colour looks for a lighter and a darker
// picture pixel, the sign of a gradient passing through that colour.
constexpr int GradientReach = 3;
// A shadow darkens the background evenly in every channel (within
// NeutralLevels), by at most ShadowOpacity.
constexpr float ShadowOpacity = 0.5f;
constexpr float NeutralLevels = 1.5f;
// A shadow ends at its caster with a step of at least this many levels,
// mostly; a grey that runs on evenly from a shadow-like part is no shadow.
constexpr int CasterEdgeLevels = 8;
// The outer edge of a shadow that fades out differs this little from the
// background, or a quarter of the shadow's darkest.
constexpr int SoftEdgeLevels = 4;
// A shadow darkens the background visibly somewhere, and more in some places
// than in others: a faint darkening alone may be a pale gradient of the picture
// passing by the background's colour, an even one a flat grey shape.
constexpr int LeastShadowLevels = 8;
// Away from its caster a shadow darkens by more than FadeLevels at most at
// one step in MostDarkeningSteps.
constexpr int FadeLevels = 1;
constexpr int MostDarkeningSteps = 10;
// A shadow has at least this many pixels with shadow all around.
constexpr int LeastShadowArea = 4;
// How far a rim pixel may lie from the blend of the outside, a shadow's black
// and the picture pixel inside it and still count as that blend, in levels per
// channel on top of the border's noise.
constexpr int BlendLevels = 4;
// A picture pixel with less of its colour than the rim pixel (beyond this
// share) is no inside for it.
constexpr float MostShare = 1.05f;
// Colours whose directions differ this little (1 - cos^2) are of one hue.
constexpr float ParallelShare = 0.002f;
// A rim pixel this close to the picture pixel inside it (in levels, or in
// shares of that pixel's contrast with the background), or at least this
// covered, is whole: a gradient varies a little from one pixel to the next.
constexpr int SameLevels = 1;
constexpr int ContrastShare = 12;
constexpr float OpaqueEnough = 0.98f;
// A rim pixel on a straight edge whose step to the pixel inside it is at most
// this many times the next step further in lies on a gradient, not on an
// anti-aliased edge.
constexpr int RampSteps = 2;
// A mark of one colour has that colour, exactly (within the border's noise),
// in at least this share of its pixels that are neither background nor
// shadow: a gradient or a picture of many colours has no such colour.
constexpr int InkShareDivisor = 3;
// Paper enclosed by a one-colour mark lies at most a line's width, an eighth
// of the picture's side, from the background outside: the holes of lines and
// letters. Paper further in is a symbol knocked out of a tile, and stays.
constexpr int LineWidthDivisor = 8;

using Rgb = std::array<int, 3>;

// A rim pixel as the share of the picture's colour and of the outside's in it.
struct Blend {
    float picture;
    float outside;
};

Rgb channels(QRgb pixel) { return {qRed(pixel), qGreen(pixel), qBlue(pixel)}; }

int largestDifference(const Rgb& a, const Rgb& b)
{
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

using Vector = std::array<double, 3>;

double dot(const Vector& u, const Vector& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }

Vector minus(const Vector& u, const Vector& v) { return {u[0] - v[0], u[1] - v[1], u[2] - v[2]}; }

Vector along(const Vector& from, const Vector& direction, double share)
{
    return {from[0] + share * direction[0], from[1] + share * direction[1], from[2] + share * direction[2]};
}

// The point of the segment from a to b nearest to p.
Vector nearestOnSegment(const Vector& p, const Vector& a, const Vector& b)
{
    const Vector direction = minus(b, a);
    const double length = dot(direction, direction);
    if (length <= 0.0)
        return a;
    return along(a, direction, std::clamp(dot(minus(p, a), direction) / length, 0.0, 1.0));
}

// The point of the triangle nearest to p: its projection onto the triangle's
// plane when that falls inside, else the nearest point of an edge.
Vector nearestInTriangle(const Vector& p, const std::array<Vector, 3>& corners)
{
    const Vector u = minus(corners[1], corners[0]);
    const Vector v = minus(corners[2], corners[0]);
    const Vector w = minus(p, corners[0]);
    const double uu = dot(u, u);
    const double uv = dot(u, v);
    const double vv = dot(v, v);
    const double determinant = uu * vv - uv * uv;
    if (determinant > 1e-9 * uu * vv) {
        const double s = (dot(w, u) * vv - dot(w, v) * uv) / determinant;
        const double t = (dot(w, v) * uu - dot(w, u) * uv) / determinant;
        if (s >= 0.0 && t >= 0.0 && s + t <= 1.0)
            return along(along(corners[0], u, s), v, t);
    }
    Vector best = nearestOnSegment(p, corners[0], corners[1]);
    for (const Vector& candidate :
         {nearestOnSegment(p, corners[1], corners[2]), nearestOnSegment(p, corners[2], corners[0])})
        if (dot(minus(p, candidate), minus(p, candidate)) < dot(minus(p, best), minus(p, best)))
            best = candidate;
    return best;
}

struct BorderBackground {
    Rgb colour;
    int noiseLevels;
};

int medianOf(std::vector<int>& values)
{
    auto middle = values.begin() + values.size() / 2;
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The per-channel median of the border pixels, and twice their median distance
// from it as the noise allowance.
BorderBackground borderBackground(const QImage& image)
{
    const int width = image.width();
    const int height = image.height();
    std::vector<Rgb> border;
    for (int x = 0; x < width; ++x) {
        border.push_back(channels(image.pixel(x, 0)));
        if (height > 1)
            border.push_back(channels(image.pixel(x, height - 1)));
    }
    for (int y = 1; y + 1 < height; ++y) {
        border.push_back(channels(image.pixel(0, y)));
        if (width > 1)
            border.push_back(channels(image.pixel(width - 1, y)));
    }
    Rgb median{};
    std::vector<int> values(border.size());
    for (size_t c = 0; c < 3; ++c) {
        std::transform(border.begin(), border.end(), values.begin(), [c](const Rgb& pixel) { return pixel[c]; });
        median[c] = medianOf(values);
    }
    std::transform(border.begin(), border.end(), values.begin(),
                   [&](const Rgb& pixel) { return largestDifference(pixel, median); });
    const int noiseLevels = std::min(2 * medianOf(values), MaxNoiseLevels);
    // A tile that fills a small picture up to its edges leaves the background
    // only in the rounded corners: four corners that agree with each other on a
    // clearly different colour than most of the border are the background. A
    // pale tile may differ from the background by little more than the
    // border's noise: beyond that, and beyond a few levels, is clear.
    const Rgb corners[] = {channels(image.pixel(0, 0)), channels(image.pixel(width - 1, 0)),
                           channels(image.pixel(0, height - 1)), channels(image.pixel(width - 1, height - 1))};
    const bool cornersAgree = std::all_of(std::begin(corners), std::end(corners), [&](const Rgb& corner) {
        return largestDifference(corner, corners[0]) <= noiseLevels;
    });
    if (cornersAgree && largestDifference(corners[0], median) > std::max(noiseLevels, LeastCornerLevels))
        return {corners[0], noiseLevels};
    return {median, noiseLevels};
}

// What the surroundings of an area that darkens the background evenly say
// about it.
struct ShadowEvidence {
    int casterEdges = 0;   // clear steps to a part of the picture
    int runsOn = 0;        // small steps into a grey of the picture
    int lighterGround = 0; // clear steps to a grey lighter than the background
    int enclosed = 0;      // pixels with the area all around them
    int darkest = 0;       // in levels
    int lightestInner = 255; // in levels, of the pixels not beside the background
    std::vector<int> outerEdge; // how much each pixel beside the background darkens it
    bool casterBesideBackground = false;
    int fadingSteps = 0;   // steps away from the caster that lighten or keep the darkening
    int darkeningSteps = 0; // and those that darken it further

    // A thin line of such pixels is a picture's anti-aliased rim; a grey that
    // mostly runs on smoothly into the picture, or barely or evenly darkens,
    // is part of it (a gradient, a grey shape); a darkening beside a lighter
    // grey is a shadow on that grey, inside the picture. A shadow fades out, or it falls from a caster that
    // stands on the background itself; a pale grey tile does neither. Away
    // from its caster a shadow fades or stays; a shaded grey part of the
    // picture darkens here and there.
    bool IsShadow() const
    {
        const int softLevels = std::max(SoftEdgeLevels, darkest / 4);
        const auto soft = std::count_if(outerEdge.begin(), outerEdge.end(), [&](int d) { return d <= softLevels; });
        const bool fades = soft * 10 >= std::ssize(outerEdge) * 9;
        return darkest >= LeastShadowLevels && darkest - lightestInner >= LeastShadowLevels && casterEdges > 0 &&
               runsOn * 2 <= casterEdges && lighterGround * 4 <= casterEdges && enclosed >= LeastShadowArea &&
               darkeningSteps * MostDarkeningSteps <= fadingSteps && (fades || casterBesideBackground);
    }
};

// What each pixel is, from the outside in.
enum class Part : std::uint8_t {
    Background, // joined to the border in the background colour: cleared
    Shadow,     // an even darkening of the background beside the picture: black, partly covered
    Rim,        // picture beside the background or a shadow: un-blended against the background
    Inside,     // everything else, kept
};

class Unblender {
public:
    explicit Unblender(const QImage& image)
        : FImage(image)
        , FWidth(image.width())
        , FHeight(image.height())
        , FBorder(borderBackground(image))
        , FPixels(size_t(FWidth) * FHeight)
        , FParts(FPixels.size(), Part::Inside)
        , FFollowed(FPixels.size(), false)
    {
        for (int y = 0; y < FHeight; ++y)
            for (int x = 0; x < FWidth; ++x)
                FPixels[index(x, y)] = channels(image.pixel(x, y));
        FindBackground();
        const bool oneColourMark = IsOneColourMark();
        FindShadows();
        if (oneColourMark)
            ClearEnclosedPaper();
        FindRim();
    }

    QRgb Result(int x, int y) const
    {
        const QRgb original = FImage.pixel(x, y);
        const size_t i = index(x, y);
        switch (FParts[i]) {
        case Part::Background: return qRgba(FBorder.colour[0], FBorder.colour[1], FBorder.colour[2], 0);
        case Part::Shadow: return withAlpha(qRgb(0, 0, 0), Coverage(FPixels[i]), original);
        case Part::Rim: return RimResult(x, y, original);
        case Part::Inside: break;
        }
        return original;
    }

private:
    size_t index(int x, int y) const { return size_t(y) * FWidth + x; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < FWidth && y < FHeight; }

    template <typename Visit>
    void forNeighbours(int x, int y, bool diagonals, Visit visit) const
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if ((dx || dy) && (diagonals || !(dx && dy)) && inside(x + dx, y + dy))
                    visit(x + dx, y + dy);
    }

    bool NearBackgroundColour(size_t i) const { return largestDifference(FPixels[i], FBorder.colour) <= FBorder.noiseLevels; }

    // The smallest alpha for which pixel = alpha * foreground + (1 - alpha) * background
    // has every foreground channel within 0..255.
    float Coverage(const Rgb& p) const
    {
        const Rgb& b = FBorder.colour;
        if (largestDifference(p, b) <= FBorder.noiseLevels)
            return 0.0f;
        float alpha = 0.0f;
        for (size_t c = 0; c < 3; ++c) {
            if (p[c] > b[c])
                alpha = std::max(alpha, float(p[c] - b[c]) / float(255 - b[c]));
            else if (p[c] < b[c])
                alpha = std::max(alpha, float(b[c] - p[c]) / float(b[c]));
        }
        return alpha;
    }

    // Grows `part` from the seeds through 4-neighbours, not yet given a part,
    // that pass `joins`; returns the pixels it took.
    template <typename Joins>
    std::vector<size_t> Grow(const std::vector<size_t>& seeds, Part part, Joins joins)
    {
        std::vector<size_t> taken;
        std::vector<size_t> pending = seeds;
        while (!pending.empty()) {
            const size_t i = pending.back();
            pending.pop_back();
            forNeighbours(int(i % FWidth), int(i / FWidth), false, [&](int nx, int ny) {
                const size_t n = index(nx, ny);
                if (FParts[n] == Part::Inside && joins(n)) {
                    FParts[n] = part;
                    taken.push_back(n);
                    pending.push_back(n);
                }
            });
        }
        return taken;
    }

    // A pixel of the background colour between lighter and darker ones close
    // by, on either side of it, is where a gradient of the picture passes
    // through that colour. (Beside a dark rim with light ink further in, both
    // lie on one side: the edge of a tile.)
    bool OnGradientThrough(int x, int y) const
    {
        const int background = FBorder.colour[0] + FBorder.colour[1] + FBorder.colour[2];
        constexpr int Window = (2 * GradientReach + 1) * (2 * GradientReach + 1);
        std::array<QPoint, Window> lighter;
        std::array<QPoint, Window> darker;
        int lighterCount = 0;
        int darkerCount = 0;
        for (int ny = std::max(0, y - GradientReach); ny <= std::min(FHeight - 1, y + GradientReach); ++ny)
            for (int nx = std::max(0, x - GradientReach); nx <= std::min(FWidth - 1, x + GradientReach); ++nx) {
                const size_t n = index(nx, ny);
                if (NearBackgroundColour(n))
                    continue;
                const int sum = FPixels[n][0] + FPixels[n][1] + FPixels[n][2];
                if (sum > background)
                    lighter[lighterCount++] = QPoint(nx - x, ny - y);
                else if (sum < background)
                    darker[darkerCount++] = QPoint(nx - x, ny - y);
            }
        for (int l = 0; l < lighterCount; ++l)
            for (int d = 0; d < darkerCount; ++d)
                if (QPoint::dotProduct(lighter[l], darker[d]) < 0)
                    return true;
        return false;
    }

    // The region of the background colour joined to the border, without the
    // bands narrower than the opening (a morphological opening, then joined
    // to the border again).
    void FindBackground()
    {
        std::vector<bool> near(FPixels.size());
        for (int y = 0; y < FHeight; ++y)
            for (int x = 0; x < FWidth; ++x)
                near[index(x, y)] = NearBackgroundColour(index(x, y)) && !OnGradientThrough(x, y);
        // Outside the picture counts as background, so the border is not eroded.
        const auto nearAt = [&](int x, int y) { return !inside(x, y) || near[index(x, y)]; };
        std::vector<bool> core(FPixels.size(), false);
        for (int y = 0; y < FHeight; ++y)
            for (int x = 0; x < FWidth; ++x) {
                bool all = true;
                for (int dy = -OpeningRadius; dy <= OpeningRadius && all; ++dy)
                    for (int dx = -OpeningRadius; dx <= OpeningRadius && all; ++dx)
                        all = nearAt(x + dx, y + dy);
                core[index(x, y)] = all;
            }
        std::vector<bool> opened(FPixels.size(), false);
        for (int y = 0; y < FHeight; ++y)
            for (int x = 0; x < FWidth; ++x) {
                if (!core[index(x, y)])
                    continue;
                for (int dy = -OpeningRadius; dy <= OpeningRadius; ++dy)
                    for (int dx = -OpeningRadius; dx <= OpeningRadius; ++dx)
                        if (inside(x + dx, y + dy))
                            opened[index(x + dx, y + dy)] = true;
            }
        // Every pixel of the border in the background colour is background, a
        // band along it too.
        std::vector<size_t> seeds;
        const auto seed = [&](int x, int y) {
            const size_t i = index(x, y);
            if (near[i] && FParts[i] == Part::Inside) {
                FParts[i] = Part::Background;
                seeds.push_back(i);
            }
        };
        for (int x = 0; x < FWidth; ++x) {
            seed(x, 0);
            seed(x, FHeight - 1);
        }
        for (int y = 0; y < FHeight; ++y) {
            seed(0, y);
            seed(FWidth - 1, y);
        }
        std::vector<size_t> taken = Grow(seeds, Part::Background, [&](size_t n) { return opened[n]; });
        seeds.insert(seeds.end(), taken.begin(), taken.end());
        // The background reaches a little further, past a speck or into a gap
        // of the picture, but not along a band.
        for (int step = 0; step <= OpeningRadius; ++step) {
            std::vector<size_t> reached;
            for (size_t i : seeds)
                forNeighbours(int(i % FWidth), int(i / FWidth), true, [&](int nx, int ny) {
                    const size_t n = index(nx, ny);
                    if (near[n] && FParts[n] == Part::Inside) {
                        FParts[n] = Part::Background;
                        reached.push_back(n);
                    }
                });
            seeds.insert(seeds.end(), reached.begin(), reached.end());
        }
        FBackground = std::move(seeds);
    }

    // The commonest colour of the pixels that are neither the background's
    // colour nor a shadow's on it.
    struct Ink {
        Rgb colour;
        int pixels = 0;     // within the noise of that colour
        int markPixels = 0; // neither the background's colour nor a shadow's
    };

    std::optional<Ink> CommonestInk() const
    {
        std::unordered_map<QRgb, int> counts;
        for (size_t i = 0; i < FPixels.size(); ++i)
            if (FParts[i] != Part::Background && !NearBackgroundColour(i) && !ShadowLike(i))
                ++counts[qRgb(FPixels[i][0], FPixels[i][1], FPixels[i][2])];
        if (counts.empty())
            return std::nullopt;
        const auto commonest =
            std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        Ink ink{channels(commonest->first)};
        for (const auto& [colour, count] : counts) {
            ink.markPixels += count;
            if (largestDifference(channels(colour), ink.colour) <= FBorder.noiseLevels)
                ink.pixels += count;
        }
        return ink;
    }

    // Every pixel of the picture lies, within the noise, in the triangle of
    // the background, its darkest shadow and one ink colour that fills a good
    // share of it: the ink over the background or over a shadow on it. Such a
    // mark has nothing of the background's colour of its own.
    bool IsOneColourMark() const
    {
        const std::optional<Ink> ink = CommonestInk();
        if (!ink || ink->pixels * InkShareDivisor < ink->markPixels || OfBackgroundHue(ink->colour))
            return false;
        std::array<Vector, 3> corners{};
        for (size_t c = 0; c < 3; ++c) {
            corners[0][c] = double(FBorder.colour[c]);
            corners[1][c] = (1.0 - ShadowOpacity) * double(FBorder.colour[c]);
            corners[2][c] = double(ink->colour[c]);
        }
        const double tolerance = double(BlendLevels + FBorder.noiseLevels);
        for (size_t i = 0; i < FPixels.size(); ++i) {
            if (FParts[i] == Part::Background)
                continue;
            const Vector p{double(FPixels[i][0]), double(FPixels[i][1]), double(FPixels[i][2])};
            const Vector nearest = nearestInTriangle(p, corners);
            for (size_t c = 0; c < 3; ++c)
                if (std::abs(p[c] - nearest[c]) > tolerance)
                    return false;
        }
        return true;
    }

    // A black, grey or white ink (of the background's hue, lighter or darker)
    // cannot be told from a shadow or from the paper.
    bool OfBackgroundHue(const Rgb& colour) const
    {
        const Vector ink{double(colour[0]), double(colour[1]), double(colour[2])};
        const Vector paper{double(FBorder.colour[0]), double(FBorder.colour[1]), double(FBorder.colour[2])};
        const double lengths = dot(ink, ink) * dot(paper, paper);
        return lengths <= 0.0 || 1.0 - dot(ink, paper) * dot(ink, paper) / lengths <= ParallelShare;
    }

    // The background's colour enclosed by a one-colour mark is paper showing
    // through it, as outside it. An even darkening of it there is the shadow
    // the mark casts outside falling into its holes: one no darker than that
    // shadow; a mark that casts none has none in its holes.
    void ClearEnclosedPaper()
    {
        const std::vector<int> steps = StepsFromBackground();
        const int lineWidth = std::max(2, std::min(FWidth, FHeight) / LineWidthDivisor);
        int darkestOutside = -1;
        for (size_t i = 0; i < FPixels.size(); ++i)
            if (FParts[i] == Part::Shadow)
                darkestOutside = std::max(darkestOutside, largestDifference(FPixels[i], FBorder.colour));
        std::vector<bool> visited(FPixels.size(), false);
        for (size_t start = 0; start < FPixels.size(); ++start) {
            if (visited[start] || FParts[start] != Part::Inside)
                continue;
            const bool paper = NearBackgroundColour(start);
            if (!paper && (darkestOutside < 0 || !ShadowLike(start)))
                continue;
            const auto member = [&](size_t n) { return paper ? NearBackgroundColour(n) : ShadowLike(n); };
            visited[start] = true;
            std::vector<size_t> members{start};
            int darkest = 0;
            int nearest = steps[start];
            for (size_t k = 0; k < members.size(); ++k) {
                darkest = std::max(darkest, largestDifference(FPixels[members[k]], FBorder.colour));
                nearest = std::min(nearest, steps[members[k]]);
                forNeighbours(int(members[k] % FWidth), int(members[k] / FWidth), false, [&](int nx, int ny) {
                    const size_t n = index(nx, ny);
                    if (!visited[n] && FParts[n] == Part::Inside && member(n)) {
                        visited[n] = true;
                        members.push_back(n);
                    }
                });
            }
            if (paper ? nearest > lineWidth : darkest > darkestOutside + BlendLevels)
                continue;
            for (size_t i : members)
                FParts[i] = paper ? Part::Background : Part::Shadow;
        }
    }

    // Steps (to the side or up and down) from each pixel to the background
    // reached from the border or a shadow on it.
    std::vector<int> StepsFromBackground() const
    {
        std::vector<int> steps(FPixels.size(), std::numeric_limits<int>::max());
        std::vector<size_t> front;
        for (size_t i = 0; i < FPixels.size(); ++i)
            if (FParts[i] == Part::Background || FParts[i] == Part::Shadow) {
                steps[i] = 0;
                front.push_back(i);
            }
        for (size_t k = 0; k < front.size(); ++k)
            forNeighbours(int(front[k] % FWidth), int(front[k] / FWidth), false, [&](int nx, int ny) {
                const size_t n = index(nx, ny);
                if (steps[n] == std::numeric_limits<int>::max()) {
                    steps[n] = steps[front[k]] + 1;
                    front.push_back(n);
                }
            });
        return steps;
    }

    // The share of the background's brightness a pixel keeps.
    float Kept(const Rgb& p) const
    {
        const Rgb& b = FBorder.colour;
        return float(p[0] + p[1] + p[2]) / float(std::max(1, b[0] + b[1] + b[2]));
    }

    // The background's colour made lighter or darker, evenly in every channel.
    bool Neutral(const Rgb& p) const
    {
        const float kept = Kept(p);
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(float(p[c]) - kept * float(FBorder.colour[c])) > NeutralLevels)
                return false;
        return true;
    }

    // An even darkening of the background, not darker than a shadow.
    bool ShadowLike(size_t i) const
    {
        const float kept = Kept(FPixels[i]);
        return kept < 1.0f && kept >= 1.0f - ShadowOpacity && !NearBackgroundColour(i) && Neutral(FPixels[i]);
    }

    bool BesideBackground(int x, int y) const
    {
        bool beside = false;
        forNeighbours(x, y, true, [&](int nx, int ny) { beside |= FParts[index(nx, ny)] == Part::Background; });
        return beside;
    }

    // Counts, breadth first through the area from the pixels beside its
    // caster, the steps that keep or lighten its darkening and those that
    // darken it further.
    void FollowFading(const std::vector<size_t>& besideCaster, ShadowEvidence& evidence)
    {
        std::vector<size_t> reached = besideCaster;
        for (size_t i : besideCaster)
            FFollowed[i] = true;
        for (size_t k = 0; k < reached.size(); ++k) {
            const size_t i = reached[k];
            const int darkening = largestDifference(FPixels[i], FBorder.colour);
            forNeighbours(int(i % FWidth), int(i / FWidth), false, [&](int nx, int ny) {
                const size_t n = index(nx, ny);
                if (FParts[n] != Part::Shadow || FFollowed[n])
                    return;
                FFollowed[n] = true;
                reached.push_back(n);
                if (largestDifference(FPixels[n], FBorder.colour) > darkening + FadeLevels)
                    ++evidence.darkeningSteps;
                else
                    ++evidence.fadingSteps;
            });
        }
    }

    // Shadows join the background and end at a caster, a part of the picture
    // that differs clearly from them.
    void FindShadows()
    {
        const std::vector<size_t> candidates =
            Grow(FBackground, Part::Shadow, [&](size_t n) { return ShadowLike(n); });
        std::vector<bool> visited(FPixels.size(), false);
        for (size_t start : candidates) {
            if (visited[start])
                continue;
            std::vector<size_t> members{start};
            visited[start] = true;
            ShadowEvidence evidence;
            std::vector<size_t> besideCaster;
            for (size_t k = 0; k < members.size(); ++k) {
                const size_t i = members[k];
                int shadowNeighbours = 0;
                int neighbours = 0;
                bool besideBackground = false;
                forNeighbours(int(i % FWidth), int(i / FWidth), false, [&](int nx, int ny) {
                    const size_t n = index(nx, ny);
                    ++neighbours;
                    if (FParts[n] == Part::Shadow) {
                        ++shadowNeighbours;
                        if (!visited[n]) {
                            visited[n] = true;
                            members.push_back(n);
                        }
                    } else if (FParts[n] == Part::Background) {
                        besideBackground = true;
                    } else if (largestDifference(FPixels[i], FPixels[n]) >= CasterEdgeLevels) {
                        if (Neutral(FPixels[n]) && Kept(FPixels[n]) > 1.0f) {
                            ++evidence.lighterGround;
                        } else {
                            ++evidence.casterEdges;
                            if (besideCaster.empty() || besideCaster.back() != i)
                                besideCaster.push_back(i);
                            evidence.casterBesideBackground |= BesideBackground(nx, ny);
                        }
                    } else if (Neutral(FPixels[n])) {
                        ++evidence.runsOn;
                    }
                });
                evidence.enclosed += shadowNeighbours == neighbours;
                const int darkening = largestDifference(FPixels[i], FBorder.colour);
                evidence.darkest = std::max(evidence.darkest, darkening);
                if (besideBackground)
                    evidence.outerEdge.push_back(darkening);
                else
                    evidence.lightestInner = std::min(evidence.lightestInner, darkening);
            }
            FollowFading(besideCaster, evidence);
            if (!evidence.IsShadow())
                for (size_t i : members)
                    FParts[i] = Part::Inside;
        }
    }

    static bool IsOutside(Part part) { return part == Part::Background || part == Part::Shadow; }

    void FindRim()
    {
        for (size_t i = 0; i < FPixels.size(); ++i) {
            if (FParts[i] != Part::Inside)
                continue;
            bool besideOutside = false;
            forNeighbours(int(i % FWidth), int(i / FWidth), true,
                          [&](int nx, int ny) { besideOutside |= IsOutside(FParts[index(nx, ny)]); });
            if (besideOutside)
                FParts[i] = Part::Rim;
        }
    }

    // What a pixel of the outside was drawn over the background: a shadow's
    // alpha, nothing for the background itself.
    float ShadowAlpha(size_t i) const { return FParts[i] == Part::Shadow ? Coverage(FPixels[i]) : 0.0f; }

    // A rim pixel is the blend of what lies outside it (the background, or a
    // shadow on it) and the picture pixel inside it (straight across from the
    // outside) that it lies between; a rim pixel with nothing inside it (a
    // speck, a hairline) keeps its own coverage.
    QRgb RimResult(int x, int y, QRgb original) const
    {
        const Rgb& p = FPixels[index(x, y)];
        const float own = Coverage(p);
        float under = 0.0f;
        forNeighbours(x, y, true, [&](int nx, int ny) { under = std::max(under, ShadowAlpha(index(nx, ny))); });
        Rgb outside{};
        for (size_t c = 0; c < 3; ++c)
            outside[c] = int(std::lround((1.0f - under) * float(FBorder.colour[c])));
        bool besidePicture = false;
        bool whole = false;
        bool ramp = false;
        float showing = -1.0f; // the share of the outside that shows through
        int strongest = -1;
        // The same colour as the inside beside it, even across a corner: whole.
        forNeighbours(x, y, true, [&](int nx, int ny) {
            const size_t n = index(nx, ny);
            whole |= FParts[n] == Part::Inside &&
                     largestDifference(p, FPixels[n]) <=
                         std::max(SameLevels, largestDifference(FPixels[n], outside) / ContrastShare);
        });
        forNeighbours(x, y, false, [&](int nx, int ny) {
            const size_t n = index(nx, ny);
            if (IsOutside(FParts[n]))
                return;
            besidePicture = true;
            // Straight across lies the outside, or a rim pixel less covered.
            const int ox = 2 * x - nx;
            const int oy = 2 * y - ny;
            if (!inside(ox, oy))
                return;
            const size_t o = index(ox, oy);
            if (!IsOutside(FParts[o]) && !(FParts[o] == Part::Rim && Coverage(FPixels[o]) < own))
                return;
            const int contrast = largestDifference(FPixels[n], outside);
            if (const std::optional<Blend> blend = BlendOf(p, FPixels[n], outside); blend && contrast > strongest) {
                // The most covered picture pixel is the nearest to its own colour.
                strongest = contrast;
                showing = blend->outside;
                ramp = OnStraightEdge(x, y, nx - x, ny - y) && KeepsChanging(x, y, nx - x, ny - y);
            }
        });
        if (whole || ramp || (showing < 0.0f && besidePicture))
            showing = 0.0f;
        float alpha = showing >= 0.0f ? 1.0f - showing * (1.0f - under) : own;
        if (alpha >= OpaqueEnough)
            alpha = 1.0f;
        return withAlpha(unblended(p, alpha), alpha, original);
    }

    // How much of `picture` and of `outside` make up `mixed`, the rest being a
    // shadow's black (least squares over the channels); nothing when `mixed`
    // is no such blend, or lies nearer the picture than `picture` does.
    std::optional<Blend> BlendOf(const Rgb& mixed, const Rgb& picture, const Rgb& outside) const
    {
        const auto dot = [](const Rgb& u, const Rgb& v) {
            return float(u[0]) * float(v[0]) + float(u[1]) * float(v[1]) + float(u[2]) * float(v[2]);
        };
        const float pp = dot(picture, picture);
        const float po = dot(picture, outside);
        const float oo = dot(outside, outside);
        const float pm = dot(picture, mixed);
        const float om = dot(outside, mixed);
        const float determinant = pp * oo - po * po;
        Blend blend{-1.0f, -1.0f};
        // A picture of the outside's hue, lighter or darker, cannot be told from a shadow.
        if (determinant > ParallelShare * pp * oo) {
            blend = {(pm * oo - om * po) / determinant, (om * pp - pm * po) / determinant};
            if (blend.outside < 0.0f)
                blend = {pm / pp, 0.0f};
            else if (blend.picture < 0.0f)
                blend = {0.0f, om / oo};
        }
        if (blend.picture < 0.0f || blend.picture + blend.outside > 1.0f) {
            Rgb towards{};
            Rgb from{};
            for (size_t c = 0; c < 3; ++c) {
                towards[c] = picture[c] - outside[c];
                from[c] = mixed[c] - outside[c];
            }
            const float length = dot(towards, towards);
            if (length <= 0.0f)
                return std::nullopt;
            blend.picture = dot(from, towards) / length;
            blend.outside = 1.0f - blend.picture;
        }
        if (blend.picture > MostShare)
            return std::nullopt;
        blend.picture = std::clamp(blend.picture, 0.0f, 1.0f);
        blend.outside = std::clamp(blend.outside, 0.0f, 1.0f - blend.picture);
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(float(mixed[c]) - blend.picture * float(picture[c]) - blend.outside * float(outside[c])) >
                float(BlendLevels + FBorder.noiseLevels))
                return std::nullopt;
        return blend;
    }

    // The picture runs straight along the outside beside the rim pixel at x, y
    // (inward by dx, dy): its neighbours along the edge are picture, theirs
    // outward are outside.
    bool OnStraightEdge(int x, int y, int dx, int dy) const
    {
        for (const int side : {-1, 1}) {
            const int ax = x + side * dy;
            const int ay = y + side * dx;
            if (!inside(ax, ay) || !inside(ax - dx, ay - dy) || IsOutside(FParts[index(ax, ay)]) ||
                !IsOutside(FParts[index(ax - dx, ay - dy)]))
                return false;
        }
        return true;
    }

    // Coverage rises in one step at an anti-aliased edge; a picture that keeps
    // changing as much further in (from x, y by dx, dy) is a gradient at a hard edge.
    bool KeepsChanging(int x, int y, int dx, int dy) const
    {
        const int fx = x + 2 * dx;
        const int fy = y + 2 * dy;
        if (!inside(fx, fy) || IsOutside(FParts[index(fx, fy)]))
            return false;
        const Rgb& next = FPixels[index(x + dx, y + dy)];
        const Rgb& further = FPixels[index(fx, fy)];
        return Coverage(further) > Coverage(next) &&
               largestDifference(FPixels[index(x, y)], next) <= RampSteps * largestDifference(next, further);
    }

    QRgb unblended(const Rgb& p, float alpha) const
    {
        if (alpha <= 0.0f)
            return qRgb(FBorder.colour[0], FBorder.colour[1], FBorder.colour[2]);
        const Rgb& b = FBorder.colour;
        Rgb foreground{};
        for (size_t c = 0; c < 3; ++c)
            foreground[c] = std::clamp(int(std::lround(float(b[c]) + float(p[c] - b[c]) / alpha)), 0, 255);
        return qRgb(foreground[0], foreground[1], foreground[2]);
    }

    // The colour with alpha times the original's own alpha.
    static QRgb withAlpha(QRgb colour, float alpha, QRgb original)
    {
        const int kept = int(std::lround(std::clamp(alpha, 0.0f, 1.0f) * float(qAlpha(original))));
        return (colour & RGB_MASK) | (QRgb(kept) << 24);
    }

    const QImage& FImage;
    int FWidth;
    int FHeight;
    BorderBackground FBorder;
    std::vector<Rgb> FPixels;
    std::vector<Part> FParts;
    std::vector<size_t> FBackground;
    std::vector<bool> FFollowed;
};

} // namespace

QImage WithTransparentBackground(const QImage& bitmap)
{
    const QImage source = bitmap.convertToFormat(QImage::Format_ARGB32);
    if (source.isNull())
        return source;
    const Unblender unblender(source);
    QImage result(source.size(), QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            row[x] = unblender.Result(x, y);
    }
    return result;
}

QRgb BackgroundColourOf(const QImage& bitmap)
{
    const QImage source = bitmap.convertToFormat(QImage::Format_ARGB32);
    if (source.isNull())
        return qRgb(0, 0, 0);
    const Rgb colour = borderBackground(source).colour;
    return qRgb(colour[0], colour[1], colour[2]);
}

QImage DrawnOver(const QImage& bitmap, QRgb colour)
{
    QImage flat(bitmap.size(), QImage::Format_RGB32);
    flat.fill(colour);
    QPainter painter(&flat);
    painter.drawImage(0, 0, bitmap);
    painter.end();
    return flat;
}
