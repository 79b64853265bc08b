/*
 * Rewrites a parsed SVG fragment so that it needs no clipping, no <use> and no gradient
 * references. A Flattener first indexes every element by id. Then draw walks the tree, carrying a
 * State from parent to child: the accumulated transform, the clip area in root space, the
 * inherited paint and the chain of followed <use> targets. Clipped shapes become plain paths:
 * their fill and stroke areas are intersected with the clip. Unclipped shapes and rebuilt groups
 * are copied. Afterwards rgba() colours are rewritten, and only the resolved gradients the written
 * body names go into a leading <defs>.
 */
#include "svg/PlainDrawing.h"

#include "svg/Outlines.h"
#include "svg/SvgTree.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace nano::builder {

namespace {

using ClipperLib::Paths;

// The painting properties an element passes on to its children.
struct Paint {
    // Defaults are SVG's initial values, a black fill and no stroke; an element without these
    // attributes keeps what its parent passed down.
    QString fill = QStringLiteral("#000");
    QString stroke = QStringLiteral("none");
    StrokeStyle strokeStyle;
    bool evenOdd = false;
    double fillOpacity = 1;
    double strokeOpacity = 1;

    void inherit(const SvgElement& e) {
        for (const auto& [key, value] : e.attributes) {
            if (key == u"fill") fill = value;
            else if (key == u"stroke") stroke = value;
            else if (key == u"stroke-width") strokeStyle.width = value.toDouble();
            else if (key == u"stroke-linecap") strokeStyle.lineCap = value;
            else if (key == u"stroke-linejoin") strokeStyle.lineJoin = value;
            else if (key == u"stroke-miterlimit") strokeStyle.miterLimit = value.toDouble();
            else if (key == u"fill-rule") evenOdd = value == u"evenodd";
            else if (key == u"fill-opacity") fillOpacity = value.toDouble();
            else if (key == u"stroke-opacity") strokeOpacity = value.toDouble();
        }
    }
};

struct State {
    // Maps this element's coordinates to root space.
    QTransform ctm;
    std::optional<Paths> clip;  // in root space; none when nothing clips
    Paint paint;
    std::vector<const SvgElement*> followed;  // what the <use> elements on the way here referenced
};

// Containers of definitions and metadata: draw emits nothing for them or their children, though
// index still lets references find them by id.
const std::set<QString> kNotDrawn = {
    QStringLiteral("defs"),  QStringLiteral("clipPath"),       QStringLiteral("mask"),
    QStringLiteral("symbol"), QStringLiteral("linearGradient"), QStringLiteral("radialGradient"),
    QStringLiteral("title"), QStringLiteral("desc"),           QStringLiteral("metadata"),
    QStringLiteral("style")};
// Elements that carry geometry; draw never descends into them and emits them unchanged unless a
// clip applies.
const std::set<QString> kShapes = {QStringLiteral("path"),    QStringLiteral("circle"),   QStringLiteral("ellipse"),
                                   QStringLiteral("rect"),    QStringLiteral("line"),     QStringLiteral("polyline"),
                                   QStringLiteral("polygon")};
// Attributes a clipped shape's outline makes needless.
const std::set<QString> kOutlineAttributes = {
    QStringLiteral("d"),  QStringLiteral("cx"),     QStringLiteral("cy"),       QStringLiteral("r"),
    QStringLiteral("rx"), QStringLiteral("ry"),     QStringLiteral("x"),        QStringLiteral("y"),
    QStringLiteral("x1"), QStringLiteral("y1"),     QStringLiteral("x2"),       QStringLiteral("y2"),
    QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("points"), QStringLiteral("id"),
    QStringLiteral("clip-path"), QStringLiteral("fill-rule"), QStringLiteral("stroke"),
    QStringLiteral("stroke-width"), QStringLiteral("stroke-linecap"), QStringLiteral("stroke-linejoin"),
    QStringLiteral("stroke-miterlimit"), QStringLiteral("stroke-dasharray"), QStringLiteral("stroke-opacity")};
const QStringList kGradientNames = {QStringLiteral("linearGradient"), QStringLiteral("radialGradient")};
// What a gradient takes from one of the other kind it references.
const std::set<QString> kSharedGradientAttributes = {QStringLiteral("gradientUnits"),
                                                     QStringLiteral("gradientTransform"),
                                                     QStringLiteral("spreadMethod")};

// The local target of a reference, with xlink:href taking precedence; e.g. "#grad" gives "grad",
// while a missing or external reference gives an empty id, which find never resolves because index
// stores only non-empty ids.
QString referencedId(const SvgElement& e) {
    QString href = e.attribute(QStringLiteral("xlink:href"));
    if (href.isEmpty()) href = e.attribute(QStringLiteral("href"));
    return href.startsWith(u'#') ? href.mid(1) : QString();
}

// e.g. " url(#clip1) " trims to "url(#clip1)", 11 characters, and mid(5, 5) gives "clip1";
// anything else, such as a colour or "none", gives an empty id.
QString urlId(const QString& value) {
    const QString trimmed = value.trimmed();
    if (!trimmed.startsWith(QStringLiteral("url(#")) || !trimmed.endsWith(u')')) return {};
    return trimmed.mid(5, trimmed.size() - 6);
}

// rgba() colours (which not every renderer reads) as #rrggbb, their alpha
// multiplied into the opacity that goes with them.
void plainColours(SvgElement& e) {
    // Each colour attribute paired with the opacity attribute its alpha is folded into.
    static const std::pair<QString, QString> kColourOpacities[] = {
        {QStringLiteral("fill"), QStringLiteral("fill-opacity")},
        {QStringLiteral("stroke"), QStringLiteral("stroke-opacity")},
        {QStringLiteral("stop-color"), QStringLiteral("stop-opacity")}};
    for (const auto& [colourKey, opacityKey] : kColourOpacities) {
        const QString colour = e.attribute(colourKey).trimmed();
        if (!colour.startsWith(QStringLiteral("rgba(")) || !colour.endsWith(u')')) continue;
        // e.g. "rgba(255, 128, 0, 0.5)" with fill-opacity 0.8 becomes fill "#ff8000" and
        // fill-opacity 0.4; without an opacity attribute the alpha alone, 0.5, is written.
        const QStringList parts = colour.mid(5, colour.size() - 6).split(u',');
        if (parts.size() != 4) continue;
        QString hex = QStringLiteral("#");
        for (int i = 0; i < 3; ++i)
            hex += QStringLiteral("%1").arg(std::clamp(parts[i].trimmed().toInt(), 0, 255), 2, 16, QLatin1Char('0'));
        const double opacity = e.has(opacityKey) ? e.attribute(opacityKey).toDouble() : 1.0;
        e.set(colourKey, hex);
        e.set(opacityKey, QString::number(opacity * parts[3].trimmed().toDouble()));
    }
    // The rewrite covers the whole subtree, so stop-color on gradient stops is handled too.
    for (SvgElement& child : e.children) plainColours(child);
}

// Merges overlapping polygons under the nonzero rule into one set without overlaps, so later
// intersections see a single area.
Paths unite(const Paths& area) {
    Paths united;
    ClipperLib::SimplifyPolygons(area, united, ClipperLib::pftNonZero);
    return united;
}

class Flattener {
public:
    // Indexes everything before any drawing, so references may point forward or backward in the
    // document.
    Flattener(const std::vector<SvgElement>& elements, double tolerance, double step)
        : tolerance_(tolerance), step_(step) {
        for (const SvgElement& e : elements) index(e);
    }

    // One copy per gradient, in document order, each with its href chain merged in.
    std::vector<SvgElement> gradients() const {
        std::vector<SvgElement> resolved;
        for (const SvgElement* gradient : gradients_) resolved.push_back(resolvedGradient(*gradient));
        return resolved;
    }

    void draw(const SvgElement& e, const State& parent, std::vector<SvgElement>& out) const {
        if (kNotDrawn.contains(e.name)) return;
        if (e.name == u"use") {
            // A reference to something being drawn already would never end.
            const SvgElement* target = find(referencedId(e));
            // The target is recorded only in the state this branch passes down, so the same
            // element may still be used twice side by side.
            if (std::find(parent.followed.begin(), parent.followed.end(), target) != parent.followed.end()) return;
            State through = parent;
            through.followed.push_back(target);
            if (const auto copy = useCopy(e)) draw(*copy, through, out);
            return;
        }
        State state = parent;
        state.paint.inherit(e);
        // Qt multiplies row vectors, so local * parent applies the element's own transform before
        // its ancestors' transforms.
        state.ctm = parseTransform(e.attribute(QStringLiteral("transform"))) * parent.ctm;
        const QString clipId = urlId(e.attribute(QStringLiteral("clip-path")));
        if (!clipId.isEmpty()) {
            // An unresolvable clip-path is ignored; nested clips intersect, so the visible area
            // can only shrink going down the tree.
            if (const auto area = clipArea(clipId, state.ctm))
                state.clip = state.clip ? intersection(*state.clip, *area) : *area;
        }
        if (kShapes.contains(e.name)) {
            // Unclipped shapes keep all their attributes, including their own transform.
            if (state.clip) drawClipped(e, state, out);
            else out.push_back(e);
            return;
        }
        // Groups are rebuilt without clip-path because the clip is applied to the shapes inside; a
        // group left with no drawn children is dropped.
        SvgElement group{e.name, e.attributes, {}};
        group.remove(QStringLiteral("clip-path"));
        for (const SvgElement& child : e.children) draw(child, state, group.children);
        if (!group.children.empty()) out.push_back(std::move(group));
    }

private:
    void index(const SvgElement& e) {
        const QString id = e.attribute(QStringLiteral("id"));
        // With duplicate ids the first element met in document order stays, since emplace keeps an
        // existing key.
        if (!id.isEmpty()) byId_.emplace(id, &e);
        if (kGradientNames.contains(e.name)) gradients_.push_back(&e);
        for (const SvgElement& child : e.children) index(child);
    }

    const SvgElement* find(const QString& id) const {
        const auto found = byId_.find(id);
        return found == byId_.end() ? nullptr : found->second;
    }

    // Walks the href chain, with seen ending cycles. Nearer elements win because a key is copied
    // only while unset. From a gradient of the other kind only kSharedGradientAttributes are
    // taken. Stops come from the first element in the chain that has any.
    SvgElement resolvedGradient(const SvgElement& gradient) const {
        SvgElement resolved = gradient;
        std::set<const SvgElement*> seen{&gradient};
        for (const SvgElement* from = find(referencedId(gradient)); from && seen.insert(from).second;
             from = find(referencedId(*from))) {
            // A reference to a non-gradient ends the chain.
            if (!kGradientNames.contains(from->name)) break;
            for (const auto& [key, value] : from->attributes)
                if (key != u"id" && key != u"href" && key != u"xlink:href" && !resolved.has(key) &&
                    (from->name == gradient.name || kSharedGradientAttributes.contains(key)))
                    resolved.set(key, value);
            if (resolved.children.empty()) resolved.children = from->children;
        }
        resolved.remove(QStringLiteral("href"));
        resolved.remove(QStringLiteral("xlink:href"));
        return resolved;
    }

    // A group standing for a <use>: its attributes, offset by x and y, around a copy of what it references.
    std::optional<SvgElement> useCopy(const SvgElement& use) const {
        const SvgElement* target = find(referencedId(use));
        // A missing target or a <use> naming itself gives nothing.
        if (!target || target == &use) return std::nullopt;
        SvgElement group{QStringLiteral("g"), {}, {*target}};
        for (const auto& [key, value] : use.attributes)
            if (key != u"href" && key != u"xlink:href" && key != u"x" && key != u"y" && key != u"width" &&
                key != u"height")
                group.attributes.emplace_back(key, value);
        const double x = use.attribute(QStringLiteral("x")).toDouble(), y = use.attribute(QStringLiteral("y")).toDouble();
        // e.g. transform "scale(2)" with x 10 and y 5 becomes "scale(2) translate(10 5)", so the
        // offset applies inside the use's own transform.
        if (x != 0 || y != 0)
            group.set(QStringLiteral("transform"), (group.attribute(QStringLiteral("transform")) +
                                                    QStringLiteral(" translate(%1 %2)").arg(x).arg(y))
                                                       .trimmed());
        SvgElement& copy = group.children.front();
        // Dropping the id keeps the referenced element's id from appearing twice; a symbol becomes
        // a plain group because draw never draws symbols.
        copy.remove(QStringLiteral("id"));
        if (copy.name == u"symbol") copy.name = QStringLiteral("g");
        return group;
    }

    // The area a clipPath leaves visible, for an element that ctm takes to root space.
    std::optional<Paths> clipArea(const QString& id, const QTransform& ctm) const {
        const SvgElement* clipPath = find(id);
        if (!clipPath || clipPath->name != u"clipPath") return std::nullopt;
        Paths area;
        for (const SvgElement& child : clipPath->children) {
            const SvgElement* shape = &child;
            QTransform placed = ctm;
            std::optional<SvgElement> copy;
            // A <use> child is expanded, and its group's transform, which includes the x/y offset,
            // is placed between ctm and the shape's own transform.
            if (child.name == u"use") {
                copy = useCopy(child);
                if (!copy) continue;
                placed = parseTransform(copy->attribute(QStringLiteral("transform"))) * ctm;
                shape = &copy->children.front();
            }
            placed = parseTransform(shape->attribute(QStringLiteral("transform"))) * placed;
            // A clip-rule of evenodd on either the shape or the <use> that brought it selects
            // even-odd filling.
            const bool evenOdd = shape->attribute(QStringLiteral("clip-rule")) == u"evenodd" ||
                                 child.attribute(QStringLiteral("clip-rule")) == u"evenodd";
            const Paths part = filledArea(shapeOutline(*shape, placed, tolerance_), evenOdd);
            area.insert(area.end(), part.begin(), part.end());
        }
        // Parts from several children may overlap; uniting them gives one visible area.
        return unite(area);
    }

    void drawClipped(const SvgElement& shape, const State& state, std::vector<SvgElement>& out) const {
        // The outline is computed in root space through ctm so that it can meet the clip, which is
        // also in root space.
        const auto outline = shapeOutline(shape, state.ctm, tolerance_);
        SvgElement plain{QStringLiteral("path"), {}, {}};
        // The path keeps every attribute except those that kOutlineAttributes lists for geometry,
        // stroking, clipping and the id.
        for (const auto& [key, value] : shape.attributes)
            if (!kOutlineAttributes.contains(key)) plain.attributes.emplace_back(key, value);
        const Paint& paint = state.paint;
        const bool stroked = paint.stroke != u"none" && paint.strokeStyle.width > 0;
        if (paint.fill != u"none") {
            const Paths area = intersection(filledArea(outline, paint.evenOdd), *state.clip);
            if (!area.empty()) {
                SvgElement filled = plain;
                filled.set(QStringLiteral("d"), polygonPathData(area, state.ctm, step_));
                // The stroke is drawn separately below as a filled outline, so the fill path must
                // not stroke as well.
                if (stroked) filled.set(QStringLiteral("stroke"), QStringLiteral("none"));
                out.push_back(std::move(filled));
            }
        }
        if (stroked) {
            StrokeStyle style = paint.strokeStyle;
            // The width is in local units while the outline is in root space; e.g. a uniform scale
            // of 2 has determinant 4, so a width of 1.5 becomes 3.
            style.width *= std::sqrt(std::abs(state.ctm.determinant()));
            const Paths area = intersection(strokedArea(outline, style, tolerance_), *state.clip);
            if (area.empty()) return;
            SvgElement outlined = plain;
            // The stroke area is painted as a fill, so its opacity goes into fill-opacity. It is
            // written whenever either opacity differs from 1, so that an inherited fill-opacity
            // such as 0.5, with stroke-opacity 1, does not dim the outline.
            outlined.remove(QStringLiteral("fill-opacity"));
            outlined.set(QStringLiteral("fill"), paint.stroke);
            if (paint.strokeOpacity != 1 || paint.fillOpacity != 1)
                outlined.set(QStringLiteral("fill-opacity"), QString::number(paint.strokeOpacity));
            outlined.set(QStringLiteral("stroke"), QStringLiteral("none"));
            outlined.set(QStringLiteral("d"), polygonPathData(area, state.ctm, step_));
            out.push_back(std::move(outlined));
        }
    }

    double tolerance_;
    double step_;
    // Points into the elements given to the constructor, which must outlive the Flattener.
    std::map<QString, const SvgElement*> byId_;
    std::vector<const SvgElement*> gradients_;
};

}  // namespace

std::optional<std::string> plainDrawing(const std::string& fragment, double tolerance, double step) {
    const auto elements = parseSvgFragment(fragment);
    if (!elements) return std::nullopt;
    const Flattener flattener(*elements, tolerance, step);
    std::vector<SvgElement> drawn;
    // Each top-level element starts from an identity transform, no clip and the default paint.
    for (const SvgElement& e : *elements) flattener.draw(e, State{}, drawn);
    for (SvgElement& e : drawn) plainColours(e);
    const std::string body = writeSvgFragment(drawn);
    SvgElement defs{QStringLiteral("defs"), {}, {}};
    for (SvgElement& gradient : flattener.gradients())
        if (body.find("url(#" + gradient.attribute(QStringLiteral("id")).toStdString() + ")") != std::string::npos) {
            plainColours(gradient);
            defs.children.push_back(std::move(gradient));
        }
    // The defs come first, so the gradients precede the elements that use them.
    return defs.children.empty() ? body : writeSvgFragment({defs}) + body;
}

}  // namespace nano::builder
