// The navigation controller of a 3D port: a flight started by a left click steers the
// scene's current node, camera or object with the mouse, the arrow keys and movement fed
// in by other streams, once per bus cycle. It is the bus stream "CONTROL": it reports the
// mouse events and the movement it applies to MAIN, undo points to the track stream and,
// in network mode, the node's new pose.
#pragma once

#include <cstdint>
#include <string>

#include "app/control/controller.h"
#include "ui/input_state.h"
#include "vxq/vector3.h"

class SceneRuntime;
class VXQManager;

class IFlyController : public IController {
 public:
  // A target field that names no node (node 0 is the scene's root, a valid target).
  static constexpr std::int32_t kNoTarget = -1;
  // The mouse sensitivity and inertia keys never double a factor past this, so the
  // flight's products stay finite; halving one to exactly 0 gives kSmallestFactor.
  static constexpr float kLargestFactor = 1000.0f;
  static constexpr float kSmallestFactor = 0.001f;

  // Loads the cursors, registers itself on `bus` as "CONTROL" (the bus owns it; an
  // "Invalid VXQ!" box when that fails) and shows or hides the cursor as `mouseVisib`
  // says.
  explicit IFlyController(VXQManager& bus);
  ~IFlyController() noexcept(false) override;

  // Key-down messages while Ctrl is up: navigation mode, horizontal and local mode,
  // cursor visibility, mouse sensitivity, inertia. 1 when the key was taken.
  int systemMessage(MSG* msg) override;
  // The CONTROL vocabulary: DMOV, DOWN, UP, TARGET, CURSOR, MODIFY; 0 or BUS_E_PATH.
  int onMessage() override;
  // The navigation step: reports the pending mouse event, turns the inputs into a move,
  // a rotation and a scale and navigates the scene with them while flying; 0.
  int onCycle() override;

  // A left press starts a flight, or ends the one under way.
  void OnLButtonDown() override;
  // A release after the mouse moved ends the flight; a click leaves it going.
  void OnLButtonUp() override;
  // Ends a flight like a left press; otherwise a right press to report.
  void OnRButtonDown() override;
  void OnRButtonUp() override;
  void OnMouseMove() override;
  // Page Up (delta < 0) or Page Down (delta > 0) posted as a key to the view.
  void OnMouseWheel(std::int16_t delta) override;
  // Space stops, the arrows turn.
  void OnKeyDown(unsigned key, unsigned repeatCount, unsigned flags) override;
  // The cursor in the port's client coordinates; while the cursor wraps it is put back
  // at the opposite edge, the accumulated position staying continuous.
  void SampleMouse(POINT& point) override;
  // `flying`.
  int IsChanged() override;

  // Samples the mouse and starts the movement afresh (and the scene's motion).
  void ResetMouse();
  // The cursor for the flight and the modes (or the arrow when not flying).
  void UpdateCursor();

  std::string name = "CONTROL";
  std::int32_t shiftOn = 1;
  std::int32_t ctrlOn = 1;
  std::int32_t altOn = 1;
  std::int32_t flying = 0;
  std::int32_t wrapCursor = 0;
  std::int32_t mouseMoved = 0;
  // The window message of the mouse event the next cycle reports (512 move, 513 left
  // down, 514 left up, 516 right down, 517 right up); 0 none.
  std::int32_t pendingMouse = 0;
  std::int32_t mode = 1;  // navigation mode 0, 1 or 2
  std::int32_t lastX = 0;
  std::int32_t lastY = 0;
  std::int32_t accumX = 0;
  std::int32_t accumY = 0;
  std::int32_t prevAccumX = 0;
  std::int32_t prevAccumY = 0;
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  float smoothed[3] = {0.0f, 0.0f, 0.0f};  // low-pass filtered rotation input
  vector3 moveInput{};
  vector3 turnInput{};
  float speed = 0.0f;
  float keyYaw = 0.0f;
  float keyPitch = 0.0f;
  // Node indices waiting to become the current node; kNoTarget none.
  std::int32_t mouseTarget = kNoTarget;
  std::int32_t joystickTarget = kNoTarget;
  std::int32_t keyboardTarget = kNoTarget;
  HCURSOR arrowCursor = nullptr;
  HCURSOR crossCursor = nullptr;      // "CUR_CROSS"
  HCURSOR dragCursor = nullptr;       // "CUR_DRAG"
  HCURSOR leftRightCursor = nullptr;  // "CUR_LR"

 private:
  // Shows the pointer (display count at least 2) or hides it (count below 0).
  static void ShowPointer(bool show);
  // The table has its descriptors and a directory.
  bool TableUsable() const;
  // Posts a mouse report (x, y, third value).
  void PostMouse(const char* path, std::int32_t third);
  // The messages of `pendingMouse`.
  void ReportMouse();
  void PostUndoPoint();
  // CONTROL.TARGET.<kind> with the node name in the payload.
  void Target(const std::string& kind);
  // CONTROL.CURSOR.<which>.
  void Cursor(const std::string& which);
  // The navigation of one flying cycle with its inputs, and its reports.
  void Fly(const vector3& turn, const vector3& move, const vector3& scale);
  // The pose of the current node after a navigation, for network mode.
  void PostPose(const SceneRuntime& runtime);

  VXQManager& bus_;
};
