/*
 * Keeps a horizontal row of tiles covering the view and moves distant objects along with it.
 * Repeaters register with the area held by their link when enabled, or at start if no area was
 * there yet, and leave when disabled. The area then drives them through Initialize and
 * UpdateTransform. The row is a deque ordered left to right, and fitting works from its two ends:
 * tiles that left the view on one side are reused on the other, and a copy is made when that does
 * not close the gap.
 */
#include "framework/world/area_repeating/repeaters_2d.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/core/transform.h"

namespace Kelm::Framework::AreaRepeating2D {

namespace {
// Below this squared distance the view's centre did not move.
constexpr float kStillSqr = 9.9999994e-11f;

float SquaredDistance(const glm::vec2& a, const glm::vec2& b) {
    const glm::vec2 d = a - b;
    return d.x * d.x + d.y * d.y;
}

void ScaleBy(engine::Transform* transform, float factor) {
    transform->SetLocalScale(transform->LocalScale() * factor);
}
}  // namespace

// ---- tiles ----

glm::vec3 ObjectTile2D::Position() const {
    return GetTransform()->Position();
}

void ObjectTile2D::SetPosition(const glm::vec3& position) {
    GetTransform()->SetPosition(position);
}

void RendererTile2D::Awake() {
    m_Renderer = engine::Ref<engine::Renderer>(GetSceneObject()->GetComponent<engine::Renderer>());
    if (!*m_Renderer)
        engine::Log::Error(ToString() + " needs a renderer on its object; it has no size.", this);
}

glm::vec3 RendererTile2D::Position() const {
    // The bounds' centre need not coincide with the transform's position, so reading and placing
    // both use the centre. Without a renderer both fall back to the transform.
    if (const engine::Renderer* renderer = m_Renderer->Get())
        return renderer->WorldBounds().center;
    return GetTransform()->Position();
}

void RendererTile2D::SetPosition(const glm::vec3& position) {
    engine::Transform* transform = GetTransform();
    // Shifts by the difference of centres: with the transform at x 3, the bounds centred at 5 and
    // a target of 10, the transform moves by 5 to 8.
    if (const engine::Renderer* renderer = m_Renderer->Get())
        transform->SetPosition(transform->Position() + (position - renderer->WorldBounds().center));
    else
        transform->SetPosition(position);
}

float RendererTile2D::Width() const {
    const engine::Renderer* renderer = m_Renderer->Get();
    return renderer != nullptr ? renderer->WorldBounds().Size().x : 0.0f;
}

float RendererTile2D::Height() const {
    const engine::Renderer* renderer = m_Renderer->Get();
    return renderer != nullptr ? renderer->WorldBounds().Size().y : 0.0f;
}

// ---- registration ----

IRectArea2D* AreaRegistration::AreaOf(engine::DataAsset* link) {
    if (link == nullptr)
        return nullptr;
    auto* typed = dynamic_cast<RectArea2DAssetLink*>(link);
    if (typed == nullptr)
        throw engine::InvalidCastException("Specified cast is not valid: " + link->ToString() +
                                           " is not a link of an IRectArea2D.");
    return typed->Area();
}

namespace {
// On enable: with the area the link holds now. On start: the same, and a warning when the link
// holds none yet (the repeater registers at its next enable).
template <class R>
void Register(R& repeater, engine::DataAsset* link, bool& added, bool atStart) {
    // OnEnable and Start both come here. The flag keeps the second call from registering again,
    // which would give the repeater two updates per frame because the area accepts duplicates.
    if (added || link == nullptr)
        return;
    IRectArea2D* area = AreaRegistration::AreaOf(link);
    if (area == nullptr) {
        if (atStart)
            engine::Log::Warning(repeater.ToString() + ": its area link " + link->ToString() +
                                     " holds no area yet; it registers when it is next enabled.",
                                 &repeater);
        return;
    }
    // Set before the call, since AddRepeater may run this repeater's Initialize immediately.
    added = true;
    area->AddRepeater(&repeater);
}

void Unregister(IRepeater2D& repeater, engine::DataAsset* link, bool& added) {
    // Cleared even when there is no link or area, so that the next enable can register again.
    added = false;
    if (link == nullptr)
        return;
    if (IRectArea2D* area = AreaRegistration::AreaOf(link))
        area->RemoveRepeater(&repeater);
}
}  // namespace

// ---- TileRepeater2D ----

void TileRepeater2D::OnEnable() {
    Register(*this, m_RectArea.Get(), *m_IsAddedToRect, false);
}
void TileRepeater2D::Start() {
    Register(*this, m_RectArea.Get(), *m_IsAddedToRect, true);
}
void TileRepeater2D::OnDisable() {
    Unregister(*this, m_RectArea.Get(), *m_IsAddedToRect);
}

ITile2D* TileRepeater2D::FirstTile() const {
    engine::Component* component = m_FirstTile.Get();
    if (component == nullptr)
        return nullptr;
    auto* tile = dynamic_cast<ITile2D*>(component);
    if (tile == nullptr)
        throw engine::InvalidCastException("Specified cast is not valid: " + component->ToString() +
                                           " is not an ITile2D.");
    return tile;
}

float TileRepeater2D::CurrentPositionZ() const {
    const ITile2D* first = FirstTile();
    return first != nullptr ? first->Position().z : 0.0f;
}

// The fitting steps divide by the width, so 0, negative, infinite and NaN widths are all turned
// away here. The error is logged once per repeater, not every frame.
bool TileRepeater2D::UsableWidth(const ITile2D& tile) {
    const float width = tile.Width();
    if (width > 0 && std::isfinite(width))
        return true;
    if (!*m_ReportedWidth) {
        m_ReportedWidth = true;
        engine::Log::Error(fmt::format("{0}: the tile width {1} is not above 0; the tiles are not "
                                       "repeated.",
                                       ToString(), engine::ToText(width)),
                           this);
    }
    return false;
}

// One destroyed tile is enough to make the row unusable: UpdateTransform then leaves it alone, and
// the next Initialize starts it again from the first tile.
bool TileRepeater2D::RowIsLive() const {
    for (const Tile& tile : *m_Tiles)
        if (!tile.component)
            return false;
    return !m_Tiles->empty();
}

void TileRepeater2D::Initialize(const Rect& currentRect) {
    ITile2D* first = FirstTile();
    if (first == nullptr)
        return;
    // A row made before (the repeater registered again) is kept and fitted anew.
    if (!RowIsLive()) {
        m_Tiles->clear();
        m_Tiles->push_back({first, m_FirstTile});
        first->OwnedSceneObject()->GetTransform()->SetParent(m_TilesParent.Get(), true);
    }
    if (!UsableWidth(*first))
        return;
    FitRight(currentRect);
    FitLeft(currentRect);
}

void TileRepeater2D::UpdateTransform(const Rect& previousRect, const Rect& currentRect,
                                     float distanceScaleChange) {
    // The order matters: Left() reads the front of the deque, so RowIsLive must first rule out an
    // empty row.
    if (FirstTile() == nullptr || !RowIsLive() || !UsableWidth(*Left()))
        return;
    const float k = distanceScaleChange;
    if (m_IsInfiniteDistant &&
        !(k == 1 && SquaredDistance(previousRect.Center(), currentRect.Center()) < kStillSqr)) {
        // Taken before scaling, which can shift the centre of a renderer's bounds. With the
        // leftmost tile at x -4, the view's centre going from 0 to 3 and k 0.5, the offset becomes
        // -2 and the tile lands at 1.
        glm::vec2 offset = glm::vec2(Left()->Position()) - previousRect.Center();
        if (k != 1) {
            for (const Tile& tile : *m_Tiles)
                ScaleBy(tile.tile->OwnedSceneObject()->GetTransform(), k);
            offset *= k;
        }
        if (!UsableWidth(*Left()))
            return;
        // Needed after scaling too: the tiles' width has changed, so their old spacing would leave
        // gaps or overlaps.
        Layout(currentRect.Center() + offset);
    }
    FitRight(currentRect);
    FitLeft(currentRect);
}

// leftEnd is the centre of the leftmost tile, not its edge. All tiles take that tile's width and
// depth: from x 2 with width 4, the centres become 2, 6 and 10.
void TileRepeater2D::Layout(const glm::vec2& leftEnd) {
    const float z = Left()->Position().z;
    const float width = Left()->Width();
    float x = leftEnd.x;
    for (const Tile& tile : *m_Tiles) {
        tile.tile->SetPosition({x, leftEnd.y, z});
        x += width;
    }
}

// Needs at least two tiles, because after the pop Right() must still find one to place the moved
// tile against.
void TileRepeater2D::MoveLeftToRight() {
    Tile moved = m_Tiles->front();
    m_Tiles->pop_front();
    const glm::vec3 right = Right()->Position();
    moved.tile->SetPosition({right.x + Right()->Width(), right.y, right.z});
    m_Tiles->push_back(moved);
}

void TileRepeater2D::MoveRightToLeft() {
    Tile moved = m_Tiles->back();
    m_Tiles->pop_back();
    const glm::vec3 left = Left()->Position();
    moved.tile->SetPosition({left.x - Left()->Width(), left.y, left.z});
    m_Tiles->push_front(moved);
}

ITile2D* TileRepeater2D::NewTile() {
    // A null copy also fails the cast and throws, so callers use the result without a check.
    engine::Component* copy = engine::Instantiate(m_FirstTile.Get(), m_TilesParent.Get(), true);
    auto* tile = dynamic_cast<ITile2D*>(copy);
    if (tile == nullptr)
        throw engine::InvalidCastException(
            "Specified cast is not valid: the copy of the first "
            "tile is not an ITile2D.");
    return tile;
}

void TileRepeater2D::FitRight(const Rect& rect) {
    const float w = Right()->Width();
    const float h = w / 2;
    float right = Right()->Position().x + h;
    if (right < rect.XMin()) {
        // The whole row lies left of the view: lay it out again in one step.
        const glm::vec3 left = Left()->Position();
        // The fewest whole widths that bring the leftmost tile's right edge to the view. With
        // width 4, that edge at 4 and the view starting at 11, n is 2 and the edge moves to 12.
        const float n = std::ceil((rect.XMin() - (left.x + h)) / w);
        Layout({left.x + n * w, left.y});
        right = Right()->Position().x + h;
    }
    if (!(right < rect.XMax()))
        return;
    // Each tile moves at most once: after the first pass the row's old right end is in view.
    const size_t count = m_Tiles->size();
    for (size_t moves = 0;
         moves < count && Left()->Position().x + h < rect.XMin() && right < rect.XMax(); ++moves) {
        MoveLeftToRight();
        right = Right()->Position().x + h;
    }
    // Makes at most one copy per call, so a wide gap closes over several updates: one tile
    // spanning 0 to 4 in a view from 0 to 20 needs four calls.
    if (right < rect.XMax()) {
        ITile2D* tile = NewTile();
        const glm::vec3 end = Right()->Position();
        tile->SetPosition({end.x + Right()->Width(), end.y, end.z});
        m_Tiles->push_back(
            {tile, engine::Ref<engine::Component>(dynamic_cast<engine::Component*>(tile))});
    }
}

void TileRepeater2D::FitLeft(const Rect& rect) {
    const float w = Left()->Width();
    const float h = w / 2;
    float left = Left()->Position().x - h;
    if (left > rect.XMax()) {
        // The whole row lies right of the view.
        const glm::vec3 start = Left()->Position();
        // With width 4, the row's left end at 20 and a view from 0 to 10, n is 5 and the row
        // starts at 0.
        const float n = std::ceil((left - rect.XMin()) / w);
        Layout({start.x - n * w, start.y});
        // The shifted row now starts at or before the view's left edge, but its right end may fall
        // short of the other side.
        FitRight(rect);
        return;
    }
    if (!(rect.XMin() < left))
        return;
    if (Right()->Position().x - h > rect.XMax()) {
        const size_t count = m_Tiles->size();
        for (size_t moves = 0; moves < count && left > rect.XMin(); ++moves) {
            MoveRightToLeft();
            left = Left()->Position().x - h;
            // Stops once the rightmost tile reaches into the view, as moving that one would open a
            // gap on the right.
            if (Right()->Position().x - h <= rect.XMax())
                break;
        }
    }
    if (rect.XMin() < left) {
        ITile2D* tile = NewTile();
        const glm::vec3 start = Left()->Position();
        tile->SetPosition({start.x - Left()->Width(), start.y, start.z});
        m_Tiles->push_front(
            {tile, engine::Ref<engine::Component>(dynamic_cast<engine::Component*>(tile))});
    }
}

// ---- InfiniteDistanceObject2D ----

void InfiniteDistanceObject2D::OnEnable() {
    Register(*this, m_RectArea.Get(), *m_IsAddedToRect, false);
}
void InfiniteDistanceObject2D::Start() {
    Register(*this, m_RectArea.Get(), *m_IsAddedToRect, true);
}
void InfiniteDistanceObject2D::OnDisable() {
    Unregister(*this, m_RectArea.Get(), *m_IsAddedToRect);
}

float InfiniteDistanceObject2D::CurrentPositionZ() const {
    return GetTransform()->Position().z;
}

void InfiniteDistanceObject2D::Initialize(const Rect&) {
    // Gives the first update a position to measure its offset from.
    m_PreviousPosition = GetTransform()->Position();
}

void InfiniteDistanceObject2D::UpdateTransform(const Rect& previousRect, const Rect& currentRect,
                                               float distanceScaleChange) {
    const float k = distanceScaleChange;
    engine::Transform* transform = GetTransform();
    // Starts from the remembered position, so x and y changes made elsewhere since the last update
    // are overwritten. An object at x 6, with the view's centre going from 2 to 5 and k 0.5, lands
    // at 7.
    const glm::vec2 xy =
        currentRect.Center() + (glm::vec2(*m_PreviousPosition) - previousRect.Center()) * k;
    const glm::vec3 position(xy, transform->Position().z);
    transform->SetPosition(position);
    if (k != 1)
        ScaleBy(transform, k);
    // Its z also serves as the previous depth that the area asks for next frame.
    m_PreviousPosition = position;
}

}  // namespace Kelm::Framework::AreaRepeating2D
