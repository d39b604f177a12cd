#pragma once

#include <functional>
#include <string_view>

#include "platform/engine/Color.h"
#include "platform/ui/GUIStyle.h"
#include "platform/ui/Rect.h"

namespace ui {

// The immediate-mode GUI that components draw from OnGUI: what is called in a frame is drawn in that
// frame, over every canvas. Positions are screen pixels from the top-left corner, y down; inside a
// window they are relative to the window. The mouse (or the first finger) drives buttons and window
// drags. Main thread, during the GUI pass.
class GUI {
 public:
  using WindowFunction = std::function<void(int id)>;

  // Draws a window and calls `function` for its contents; returns its rectangle, moved when it is
  // dragged by the area DragWindow named in the frame before.
  static Rect Window(int id, const Rect& rect, const WindowFunction& function, std::string_view title);
  static Rect Window(int id, const Rect& rect, const WindowFunction& function, std::string_view title,
                     const GUIStyle& style);
  // Inside a window function: the part of the window (window coordinates) that drags it.
  static void DragWindow(const Rect& area);
  static void DragWindow();

  static void Label(const Rect& position, std::string_view text);
  static void Label(const Rect& position, std::string_view text, const GUIStyle& style);
  static void Box(const Rect& position, std::string_view text);
  // True in the frame the button is released over it after a press on it.
  static bool Button(const Rect& position, std::string_view text);

  // Multiplies every colour drawn from here on.
  static engine::Color color();
  static void setColor(const engine::Color& color);
  static GUISkin& skin();

  // Forgets windows, colour and skin changes and what was drawn (tests, engine reset).
  static void reset();
};

}  // namespace ui
