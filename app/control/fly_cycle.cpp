// The navigation step, once per bus cycle: the mouse report, the inputs of the cycle
// turned into a rotation, a move and a scale, and the flight's navigation.
#include <cmath>
#include <string>
#include <utility>

#include "app/control/fly_controller.h"
#include "base/settings.h"
#include "bus/vxq_manager.h"
#include "scene/runtime/scene_runtime.h"
#include "vxq/fixed_text.h"

namespace {

// The rotation input's low-pass filter: the shares of the old value and the new input.
constexpr float kSmoothKeep = 0.95f;
constexpr float kSmoothTake = 0.05f;
// The turn applied per cycle: a sixteenth of the rotation input with its inertia.
constexpr float kTurnScale = 0.0625f;
// Per pixel of mouse movement: degrees of turn, the exponent of a scale, units of move.
constexpr float kMousePixelTurn = 0.2f;
constexpr float kMousePixelScale = 0.002f;
constexpr float kMousePixelMove = 0.2f;
// The move per cycle at speed 1 in horizontal mode.
constexpr float kSpeedMove = 0.25f;
// The horizontal mode's arrow keys change the speed; inertia counts a tenth meanwhile.
constexpr float kHorizontalInertia = 0.1f;
// Less change than this posts no movement report.
constexpr float kStill = 1e-6f;

}  // namespace

void IFlyController::PostMouse(const char* path, std::int32_t third) {
  bus_.writePath(path);
  bus_.putInt(static_cast<std::uint32_t>(lastX));
  bus_.putInt(static_cast<std::uint32_t>(lastY));
  bus_.putInt(static_cast<std::uint32_t>(third));
}

void IFlyController::ReportMouse() {
  switch (pendingMouse) {
    case WM_MOUSEMOVE: PostMouse(":MAIN.MOUSE.MOVE", flying); break;
    case WM_LBUTTONDOWN: PostMouse(":MAIN.MOUSE.DOWN", flying); break;
    case WM_LBUTTONUP: PostMouse(":MAIN.MOUSE.UP", flying); break;
    case WM_RBUTTONDOWN:
      PostMouse(":MAIN.MOUSE.MOVE", flying);
      PostMouse(":MAIN.MOUSE.DOWN", 2);
      break;
    case WM_RBUTTONUP: PostMouse(":MAIN.MOUSE.UP", 2); break;
    default: break;
  }
}

int IFlyController::onCycle() {
  if (!TableUsable() || !table->Exists(table->nodeStateEntry)) return 0;
  const bool shift = shiftOn && GetAsyncKeyState(VK_SHIFT) != 0;
  const bool ctrl = ctrlOn && GetAsyncKeyState(VK_CONTROL) != 0;
  const bool alt = altOn && GetAsyncKeyState(VK_MENU) != 0;
  POINT point{};
  SampleMouse(point);
  if (pendingMouse != 0) {
    ReportMouse();
    pendingMouse = 0;
  }

  vector3 turn = turnInput, move = moveInput, scale{1.0f, 1.0f, 1.0f};
  float yaw = keyYaw + turn.x, pitch = keyPitch + turn.y;
  const float roll = turn.z;
  float k = inertia;
  turnInput = moveInput = vector3{0.0f, 0.0f, 0.0f};
  if (horMov && (keyYaw != 0.0f || keyPitch != 0.0f)) {
    if (keyPitch > 0.0f) {
      speed += veloStep;
    } else if (keyPitch < 0.0f) {
      speed -= veloStep;
    }
    k = inertia * kHorizontalInertia;
    keyPitch = 0.0f;
  }
  move.y += speed * kSpeedMove;

  const float fx = static_cast<float>(dx), fy = static_cast<float>(dy);
  const float a = fx * mouseSens * veloStep * kMousePixelScale;
  const float b = -fy * mouseSens * veloStep * kMousePixelScale;
  if (ctrl && shift) {
    const float e = std::exp(a + b);
    scale = {e, e, e};
  } else if (ctrl && alt) {
    scale = {std::exp(a + b), 1.0f, std::exp(-(a + b))};
  } else if (ctrl) {
    scale = {std::exp(a), 1.0f, std::exp(b)};
  } else if (alt) {
    move.x = fx * mouseSens * veloStep * kMousePixelMove;
    move.z = -fy * mouseSens * veloStep * kMousePixelMove;
  } else if (flying) {
    const float c = fx * mouseSens * kMousePixelTurn, d = fy * mouseSens * kMousePixelTurn;
    turn.x += c;
    turn.y += d;
    yaw += c;
    pitch += d;
  }

  const float input[3] = {yaw, pitch, roll};
  for (int i = 0; i < 3; ++i) smoothed[i] = kSmoothKeep * smoothed[i] + kSmoothTake * input[i];
  turn = {(turn.x + k * smoothed[0]) * -kTurnScale, (turn.y + k * smoothed[1]) * -kTurnScale,
          (turn.z + k * smoothed[2]) * kTurnScale};
  keyYaw = keyPitch = 0.0f;
  if (horMov) turn.y = 0.0f;
  // Inputs that came while not flying are used up and only change the filter.
  if (!flying) return 0;
  if (shift) std::swap(turn.y, turn.z);
  Fly(turn, move, scale);
  return 0;
}

void IFlyController::Fly(const vector3& turn, const vector3& move, const vector3& scale) {
  const bool posted = move.SumAbs() + turn.SumAbs() > kStill;
  if (posted) {
    bus_.writePath(":MAIN.CONTROL.DMOV");
    bus_.write(&move, sizeof move);
    bus_.write(&turn, sizeof turn);
  }
  // One waiting target per cycle, the mouse's first.
  for (std::int32_t* target : {&mouseTarget, &joystickTarget, &keyboardTarget}) {
    if (*target == kNoTarget) continue;
    table->view.currentNode = static_cast<std::uint16_t>(*target);
    *target = kNoTarget;
    break;
  }
  SceneRuntime runtime(table);
  runtime.Navigate(turn, move, scale, mode, 0);
  if (netMode && posted) PostPose(runtime);
}

void IFlyController::PostPose(const SceneRuntime& runtime) {
  const std::uint16_t current = table->view.currentNode;
  const std::span<node> nodes = runtime.Nodes();
  const std::span<nodestate> states = runtime.NodeStates();
  if (current >= nodes.size() || current >= states.size()) return;
  const std::string path = "NET.DATA.NODE." + std::string(FixedText(nodes[current].name)) + ".POSE";
  const nodestate& state = states[current];
  const vector3 position = state.position, rotation = state.rotation;
  bus_.writePath(path.c_str());
  bus_.write(&position, sizeof position);
  bus_.write(&rotation, sizeof rotation);
}
