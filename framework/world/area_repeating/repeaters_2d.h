#pragma once
// What an area moves: a row of identical tiles extended and recycled horizontally as the view
// moves (TileRepeater2D), and objects that follow the view as if infinitely far away
// (InfiniteDistanceObject2D, and TileRepeater2D in its infinite-distance mode).
#include <deque>

#include <glm/glm.hpp>

#include "engine/core/behaviour.h"
#include "engine/core/component.h"
#include "engine/core/data_asset.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transient.h"
#include "engine/render/renderer.h"
#include "framework/world/area_repeating/rect_area_2d.h"

namespace Kelm::Framework::AreaRepeating2D {

class ITile2D {
  public:
    virtual ~ITile2D() = default;
    virtual engine::SceneObject* OwnedSceneObject() const = 0;
    // The tile's centre.
    virtual glm::vec3 Position() const = 0;
    virtual void SetPosition(const glm::vec3& position) = 0;
    virtual float Width() const = 0;
    virtual float Height() const = 0;
};

// A tile of authored lengths, placed by its transform.
class ObjectTile2D : public engine::Behaviour, public ITile2D {
  public:
    // Length in world space to repeat this object horizontally
    float m_HorizontalLength = 1;
    // Length in world space to repeat this object vertically
    float m_VerticalLength = 1;

    engine::SceneObject* OwnedSceneObject() const override { return GetSceneObject(); }
    glm::vec3 Position() const override;
    void SetPosition(const glm::vec3& position) override;
    float Width() const override { return m_HorizontalLength; }
    float Height() const override { return m_VerticalLength; }
};

// A tile measured by the world bounds of the renderer on its object.
class RendererTile2D : public engine::Behaviour, public ITile2D {
  public:
    engine::SceneObject* OwnedSceneObject() const override { return GetSceneObject(); }
    // The centre of the renderer's bounds.
    glm::vec3 Position() const override;
    // Moves the transform so that the bounds' centre lands on the position.
    void SetPosition(const glm::vec3& position) override;
    // The bounds' size in x and y; 0 without a renderer.
    float Width() const override;
    float Height() const override;

  protected:
    // Finds the renderer (an error line when there is none).
    void Awake() override;

  private:
    engine::Transient<engine::Ref<engine::Renderer>> m_Renderer;
};

// Registration with the area that a link asset holds, shared by both repeaters.
class AreaRegistration {
  public:
    // The area the link holds now, or null; a link asset of another kind is an invalid cast.
    static IRectArea2D* AreaOf(engine::DataAsset* link);
};

class TileRepeater2D : public engine::Behaviour, public IRepeater2D {
  public:
    // Authored. The first tile is a component that implements ITile2D.
    engine::Ref<engine::Component> m_FirstTile;
    bool m_IsInfiniteDistant = false;
    engine::Ref<engine::Transform> m_TilesParent;
    // A RectArea2DAssetLink.
    engine::Ref<engine::DataAsset> m_RectArea;
    // If true repeats tiles horizontally. (ALWAYS WORK FOR NOW)
    bool m_HorizontalRepeat = true;
    // If true repeats tiles vertically. (DOES NOT WORK FOR NOW)
    bool m_VerticalRepeat = true;

    // The first tile's depth (0 without one), now and last frame alike.
    float CurrentPositionZ() const override;
    float PreviousPositionZ() const override { return CurrentPositionZ(); }
    // A new row of the first tile alone, under the tiles' parent, fitted to the view.
    void Initialize(const Rect& currentRect) override;
    // Follows the view in infinite-distance mode, then recycles and extends the row. A row that
    // was never initialised, and a tile width that is not above 0, leave the tiles alone.
    void UpdateTransform(const Rect& previousRect, const Rect& currentRect,
                         float distanceScaleChange) override;

    // The row, left to right.
    int TileCount() const { return static_cast<int>(m_Tiles->size()); }
    ITile2D* TileAt(int i) const { return m_Tiles->at(static_cast<size_t>(i)).tile; }

  protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

  private:
    struct Tile {
        ITile2D* tile;
        engine::Ref<engine::Component> component;
    };
    ITile2D* FirstTile() const;
    bool UsableWidth(const ITile2D& tile);
    void Layout(const glm::vec2& leftEnd);
    void FitRight(const Rect& rect);
    void FitLeft(const Rect& rect);
    void MoveLeftToRight();
    void MoveRightToLeft();
    // A new copy of the first tile under the tiles' parent; null (logged) when it cannot be made.
    ITile2D* NewTile();
    ITile2D* Left() const { return m_Tiles->front().tile; }
    ITile2D* Right() const { return m_Tiles->back().tile; }
    bool RowIsLive() const;

    engine::Transient<std::deque<Tile>> m_Tiles;
    engine::Transient<bool> m_IsAddedToRect;
    engine::Transient<bool> m_ReportedWidth;
};

class InfiniteDistanceObject2D : public engine::Behaviour, public IRepeater2D {
  public:
    // Authored: a RectArea2DAssetLink.
    engine::Ref<engine::DataAsset> m_RectArea;

    float CurrentPositionZ() const override;
    float PreviousPositionZ() const override { return m_PreviousPosition->z; }
    // Remembers the current position.
    void Initialize(const Rect& currentRect) override;
    // Keeps its offset from the view's centre, scaled by the distance change (and its own scale
    // with it), every frame.
    void UpdateTransform(const Rect& previousRect, const Rect& currentRect,
                         float distanceScaleChange) override;

  protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

  private:
    engine::Transient<glm::vec3> m_PreviousPosition;
    engine::Transient<bool> m_IsAddedToRect;
};

}  // namespace Kelm::Framework::AreaRepeating2D
