#pragma once
// UI elements. State only for now: the value of a slider and the string of a text field, which
// UI links and the UI services refer to.
#include <string>
#include <utility>

#include "engine/behaviour.h"

namespace engine {

class Slider : public Behaviour {
  public:
    float Value() const { return m_Value; }
    void SetValue(float value) { m_Value = value; }

  private:
    float m_Value = 0.0f;
};

class Text : public Behaviour {
  public:
    const std::string& GetText() const { return m_Text; }
    void SetText(std::string text) { m_Text = std::move(text); }

  private:
    std::string m_Text;
};

}  // namespace engine
