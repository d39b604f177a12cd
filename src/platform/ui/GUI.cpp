#include "platform/ui/GUI.h"

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Debug.h"
#include "platform/engine/Input.h"
#include "platform/engine/ProcessState.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/render/DrawSource.h"
#include "platform/render/text/TextLayout.h"
#include "platform/ui/Text.h"

namespace ui {
namespace {

// Drawn over every canvas.
constexpr int32_t kGuiOrder = INT32_MAX;

// A recorded draw call. It owns copies of the text and style, because the caller's may be gone or
// changed by the time collect runs.
struct Command {
  Rect target;  // target pixels, y up
  engine::Color fill = engine::Color::clear();
  std::string text;
  GUIStyle style;
  std::optional<Rect> clip;
};

// Kept per window id from frame to frame, so a window must use the same id each time for dragging
// to work.
struct WindowState {
  std::optional<Rect> dragArea;  // window coordinates, from the last frame
  bool dragging = false;
  // Pointer position relative to the window's top left corner when the drag began.
  glm::vec2 grab{0.0f};
};

// What one frame's GUI calls drew, handed to the frame as a draw source.
class GuiLayer : public render::DrawSource {
 public:
  render::DrawSpace space() const override { return render::DrawSpace::ScreenOverlay; }
  // The frame check hides a list left over from an earlier frame in which GUI calls were still
  // made.
  bool active() const override { return frame == engine::Time::frameCount() && !commands.empty(); }
  void collect(const render::View&, render::DrawList& out) override {
    render::SortKey key{kGuiOrder, 0, 0, 0};
    for (const Command& c : commands) {
      if (c.fill.a > 0) {
        render::Quad quad = render::Quad::axisAligned(c.target);
        quad.color = c.fill;
        quad.clip = c.clip;
        quad.key = key;
        out.add(quad);
      }
      // Fill and text get successive hierarchy numbers, so the sort key keeps a command's text
      // after its fill and later commands after both.
      key.hierarchy++;
      if (!c.text.empty()) {
        render::TextSettings s;
        // The style's font comes first, then the skin's, then the Text default. The skin is read
        // at drawing time, unlike the style, which was copied on recording.
        s.font = c.style.font ? c.style.font : skin.font ? skin.font : Text::defaultFont();
        if (!s.font) continue;
        s.fontSize = static_cast<float>(c.style.fontSize > 0 ? c.style.fontSize : skin.fontSize);
        s.color = c.style.textColor;
        s.richText = c.style.richText;
        s.alignment = c.style.alignment;
        s.horizontalOverflow = c.style.wordWrap ? render::HorizontalWrapMode::Wrap : render::HorizontalWrapMode::Overflow;
        s.verticalOverflow = render::VerticalWrapMode::Overflow;
        const RectOffset& p = c.style.padding;
        s.box = {c.target.x + p.left, c.target.y + p.bottom, c.target.width - p.left - p.right,
                 c.target.height - p.top - p.bottom};
        // Padding can use up the whole box: width 20 with 12 on the left and right leaves -4, and
        // the text is dropped while the fill stays.
        if (s.box.width < 0 || s.box.height < 0) continue;
        render::TextPlacement placement;
        placement.clip = c.clip;
        placement.key = key;
        render::TextLayout::layout(c.text, s).appendQuads(out, placement);
      }
      key.hierarchy++;
    }
  }

  int64_t frame = -1;
  std::vector<Command> commands;
  GUISkin skin;
};

float screenHeight() { return static_cast<float>(engine::Screen::height()); }

bool finite(const Rect& r) { return r.finite(); }

// A GUI rectangle (relative to the current window, y down) in target pixels, y up.
Rect toTarget(glm::vec2 offset, const Rect& r) {
  // Flips y and moves the origin from the top to the bottom edge: on a screen 600 high, y 20 with
  // height 30 becomes 600 - 20 - 30 = 550.
  float x = r.x + offset.x, yTop = r.y + offset.y;
  return {x, screenHeight() - yTop - r.height, r.width, r.height};
}

// The pointer in GUI screen coordinates (y down) and its button, from the mouse or the first finger.
struct Pointer {
  glm::vec2 position{0.0f};
  bool down = false, held = false, up = false;
};

Pointer pointer() {
  Pointer p;
  // Touches take precedence, so the mouse is ignored while a finger is on the screen.
  if (engine::Input::touchCount() > 0) {
    engine::Touch t = engine::Input::GetTouch(0);
    p.position = t.position;
    p.down = t.phase == engine::TouchPhase::Began;
    p.up = t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled;
    // A finger counts as held from its first frame, so down and held are both true when the touch
    // begins.
    p.held = !p.up;
  } else {
    p.position = glm::vec2(engine::Input::mousePosition());
    p.down = engine::Input::GetMouseButtonDown(0);
    p.held = engine::Input::GetMouseButton(0);
    p.up = engine::Input::GetMouseButtonUp(0);
  }
  // Input positions have y up; flipping them here allows direct comparison with GUI rectangles.
  p.position.y = screenHeight() - p.position.y;
  return p;
}

struct State {
  GuiLayer layer;
  engine::Color color = engine::Color::white();
  std::map<int, WindowState> windows;
  // The window being filled in, and where its contents go.
  int currentWindow = -1;
  glm::vec2 offset{0.0f};
  std::optional<Rect> clip;
  bool registered = false;
  // The control the pointer went down on; a control is known by its id, not by where it is drawn.
  std::optional<uint64_t> hotControl;
  // How many controls of each window and label this frame has seen, for their ids.
  std::map<std::pair<int, std::string>, uint32_t, std::less<>> controlCounts;
};

State& state() {
  static State s;
  return s;
}

// Starts the frame's list on the first call of a frame.
State& frameState() {
  State& s = state();
  if (!s.registered) {
    render::DrawSources::add(&s.layer);
    s.registered = true;
  }
  if (s.layer.frame != engine::Time::frameCount()) {
    // A press lasts until its release: a frame that begins a new press, a release this pass did not
    // see (no GUI was drawn) or a pointer no longer held ends it, whether or not its control is drawn.
    const bool missedFrames = s.layer.frame != engine::Time::frameCount() - 1;
    const Pointer p = pointer();
    if (p.down || missedFrames || (!p.held && !p.up)) s.hotControl.reset();
    s.layer.frame = engine::Time::frameCount();
    s.layer.commands.clear();
    s.controlCounts.clear();
  }
  return s;
}

// The id of the next control labelled `text` in the current window: the window, the label and how many
// controls with that label came before it in this frame.
uint64_t nextControlId(State& s, std::string_view text) {
  uint32_t& n = s.controlCounts[{s.currentWindow, std::string(text)}];
  const uint64_t id = std::hash<std::string_view>{}(text) ^ (static_cast<uint64_t>(static_cast<uint32_t>(s.currentWindow)) << 32);
  return id * 1000003u + n++;
}

// Right and bottom edges are excluded, so a point on the border of two adjoining rectangles
// belongs to one of them.
bool inside(const Rect& r, glm::vec2 p) { return p.x >= r.x && p.y >= r.y && p.x < r.xMax() && p.y < r.yMax(); }

engine::Color times(const engine::Color& a, const engine::Color& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

void record(const Rect& position, std::string_view text, const GUIStyle& style, const char* what) {
  // Checked before the size test, because comparisons with NaN are false and would let such a
  // rectangle through.
  if (!finite(position)) {
    engine::Debug::LogError("[GUI.{0}] ({1}, {2}, {3}, {4}) is not a finite rectangle", what, position.x,
                            position.y, position.width, position.height);
    return;
  }
  if (position.width <= 0 || position.height <= 0) return;
  State& s = frameState();
  Command c;
  c.target = toTarget(s.offset, position);
  // The tint is applied now, so a later setColor affects later calls and not this one.
  c.fill = times(style.background, s.color);
  c.text = std::string(text);
  c.style = style;
  c.style.textColor = times(style.textColor, s.color);
  c.clip = s.clip;
  s.layer.commands.push_back(std::move(c));
}

}  // namespace

Rect GUI::Window(int id, const Rect& rect, const WindowFunction& function, std::string_view title) {
  return Window(id, rect, function, title, skin().window);
}

// Draws the window, runs its function with offset and clip set, and returns where the window was
// placed. The caller should pass the returned rectangle in next frame, since once a drag ends the
// window goes wherever the given rectangle says.
Rect GUI::Window(int id, const Rect& rect, const WindowFunction& function, std::string_view title,
                 const GUIStyle& style) {
  if (!finite(rect)) {
    engine::Debug::LogError("[GUI.Window] window {0}: ({1}, {2}, {3}, {4}) is not a finite rectangle", id, rect.x,
                            rect.y, rect.width, rect.height);
    return rect;
  }
  State& s = frameState();
  // There is a single current window, offset and clip, so an inner window would overwrite those of
  // the outer one.
  if (s.currentWindow >= 0) {
    engine::Debug::LogError("[GUI.Window] window {0} opened inside window {1}; windows do not nest", id,
                            s.currentWindow);
    return rect;
  }
  WindowState& w = s.windows[id];
  Rect placed = rect;
  Pointer p = pointer();
  if (w.dragging) {
    if (p.held || p.down) {
      // Keeps the grabbed point under the pointer: window at (100, 50) pressed at (120, 60) gives
      // grab (20, 10), and a pointer at (150, 80) then puts it at (130, 70).
      placed.x = p.position.x - w.grab.x;
      placed.y = p.position.y - w.grab.y;
    }
    if (p.up || !p.held) w.dragging = false;
  } else if (p.down && w.dragArea) {
    // Uses the area recorded last frame, as this frame's function has not run yet; a window
    // therefore cannot be dragged in its first frame. The intersection keeps the grab area within
    // the window.
    Rect area{placed.x + w.dragArea->x, placed.y + w.dragArea->y, w.dragArea->width, w.dragArea->height};
    if (inside(area.intersect(placed), p.position)) {
      w.dragging = true;
      w.grab = p.position - glm::vec2(placed.x, placed.y);
    }
  }
  // Cleared before the function runs, so a window that stops calling DragWindow stops being
  // draggable.
  w.dragArea.reset();
  // Recorded before offset and clip are set, because the frame itself is in screen coordinates.
  record(placed, title, style, "Window");
  s.currentWindow = id;
  s.offset = {placed.x, placed.y};
  // The offset is zero here since placed is already absolute; adding the window offset would count
  // it twice.
  s.clip = toTarget(glm::vec2(0.0f), placed);
  if (function) function(id);
  s.currentWindow = -1;
  s.offset = glm::vec2(0.0f);
  s.clip.reset();
  return placed;
}

void GUI::DragWindow(const Rect& area) {
  State& s = frameState();
  if (s.currentWindow < 0) {
    engine::Debug::LogError("[GUI.DragWindow] called outside a window function");
    return;
  }
  if (!finite(area)) return;
  s.windows[s.currentWindow].dragArea = area;
}

// The area is far larger than a window, and Window cuts it down to the window's rectangle, so the
// whole window can be grabbed.
void GUI::DragWindow() { DragWindow({0, 0, 1e6f, 1e6f}); }

void GUI::Label(const Rect& position, std::string_view text) { Label(position, text, skin().label); }
void GUI::Label(const Rect& position, std::string_view text, const GUIStyle& style) {
  record(position, text, style, "Label");
}
void GUI::Box(const Rect& position, std::string_view text) { record(position, text, skin().box, "Box"); }

bool GUI::Button(const Rect& position, std::string_view text) {
  record(position, text, skin().button, "Button");
  if (!finite(position)) return false;
  State& s = frameState();
  const uint64_t id = nextControlId(s, text);
  Rect absolute{position.x + s.offset.x, position.y + s.offset.y, position.width, position.height};
  Pointer p = pointer();
  bool over = inside(absolute, p.position);
  if (p.down && over) s.hotControl = id;
  if (p.up && s.hotControl == id) {
    s.hotControl.reset();
    return over;
  }
  return false;
}

engine::Color GUI::color() { return state().color; }

// Tints the background and text of later calls by multiplication, and stays in force across frames
// until changed or reset.
void GUI::setColor(const engine::Color& color) {
  if (!std::isfinite(color.r) || !std::isfinite(color.g) || !std::isfinite(color.b) || !std::isfinite(color.a)) {
    engine::Debug::LogError("[GUI.color] ({0}, {1}, {2}, {3}) is not a finite colour", color.r, color.g, color.b,
                            color.a);
    return;
  }
  state().color = color;
}

GUISkin& GUI::skin() { return state().layer.skin; }

void GUI::reset() {
  State& s = state();
  s.color = engine::Color::white();
  s.windows.clear();
  s.layer.commands.clear();
  s.layer.frame = -1;
  s.layer.skin = GUISkin{};
  s.currentWindow = -1;
  s.offset = glm::vec2(0.0f);
  s.clip.reset();
  s.hotControl.reset();
  s.controlCounts.clear();
}
[[maybe_unused]] const bool resetJoined = engine::ProcessState::join("ui.GUI", engine::ProcessState::Stage::Platform, &GUI::reset);

}  // namespace ui
