#pragma once
// The ready-made link pairs: a link component with an authored field for the object and one for
// its asset (m_Asset), and an asset type that adds nothing to DataAssetLink. Each asset is made
// from the menu "KELM/Framework/ComponentAssetLinking/Built-ins/<asset class name>", which is
// also its default file name.
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/ui_elements.h"
#include "framework/foundation/links/component_link.h"
#include "framework/foundation/links/data_asset_link.h"

namespace Kelm::Framework::ComponentAssetLinking {

namespace detail {
// A link component whose asset is the authored field m_Asset.
template <class T, class TAsset>
class AssetFieldLink : public ComponentLink<T> {
  public:
    engine::Ref<TAsset> m_Asset;

  protected:
    DataAssetLink<T>* LinkedDataAsset() const override { return m_Asset.Get(); }
};
}  // namespace detail

// Any component that can be enabled.
class BehaviourAssetLink : public DataAssetLink<engine::Behaviour> {};
class BehaviourLink : public detail::AssetFieldLink<engine::Behaviour, BehaviourAssetLink> {
  public:
    engine::Ref<engine::Behaviour> m_Object;
    engine::Behaviour* LinkedObject() const override { return m_Object.Get(); }
};

class CameraAssetLink : public DataAssetLink<engine::Camera> {};
class CameraLink : public detail::AssetFieldLink<engine::Camera, CameraAssetLink> {
  public:
    engine::Ref<engine::Camera> m_Camera;
    engine::Camera* LinkedObject() const override { return m_Camera.Get(); }
};

class SceneObjectAssetLink : public DataAssetLink<engine::SceneObject> {};
class SceneObjectLink : public detail::AssetFieldLink<engine::SceneObject, SceneObjectAssetLink> {
  public:
    engine::Ref<engine::SceneObject> m_Object;
    engine::SceneObject* LinkedObject() const override { return m_Object.Get(); }
};

class MeshDrawerAssetLink : public DataAssetLink<engine::MeshRenderer> {};
class MeshDrawerLink : public detail::AssetFieldLink<engine::MeshRenderer, MeshDrawerAssetLink> {
  public:
    engine::Ref<engine::MeshRenderer> m_Renderer;
    engine::MeshRenderer* LinkedObject() const override { return m_Renderer.Get(); }
};

class Body2DAssetLink : public DataAssetLink<engine::Rigidbody2D> {};
class Body2DLink : public detail::AssetFieldLink<engine::Rigidbody2D, Body2DAssetLink> {
  public:
    engine::Ref<engine::Rigidbody2D> m_Rigidbody;
    engine::Rigidbody2D* LinkedObject() const override { return m_Rigidbody.Get(); }
};

class SliderAssetLink : public DataAssetLink<engine::Slider> {};
class SliderLink : public detail::AssetFieldLink<engine::Slider, SliderAssetLink> {
  public:
    // The authored name of the slider field, kept as it is stored.
    engine::Ref<engine::Slider> m_Rigidbody;
    engine::Slider* LinkedObject() const override { return m_Rigidbody.Get(); }
};

class TextAssetLink : public DataAssetLink<engine::Text> {};
class TextLink : public detail::AssetFieldLink<engine::Text, TextAssetLink> {
  public:
    engine::Ref<engine::Text> m_Text;
    engine::Text* LinkedObject() const override { return m_Text.Get(); }
};

class TransformAssetLink : public DataAssetLink<engine::Transform> {};
class TransformFieldLink : public detail::AssetFieldLink<engine::Transform, TransformAssetLink> {
  public:
    engine::Ref<engine::Transform> m_TransformObject;
    engine::Transform* LinkedObject() const override { return m_TransformObject.Get(); }
};

// Links its own scene object's transform.
class TransformLink : public detail::AssetFieldLink<engine::Transform, TransformAssetLink> {
  public:
    engine::Transform* LinkedObject() const override { return GetTransform(); }
};

}  // namespace Kelm::Framework::ComponentAssetLinking
