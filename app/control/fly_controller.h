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

class VXQManager;

class IFlyController : public IController {
 public:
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
  // Node indices waiting to become the current node; 0 none.
  std::int32_t mouseTarget = 0;
  std::int32_t joystickTarget = 0;
  std::int32_t keyboardTarget = 0;
  HCURSOR arrowCursor = nullptr;
  HCURSOR crossCursor = nullptr;      // "CUR_CROSS"
  HCURSOR dragCursor = nullptr;       // "CUR_DRAG"
  HCURSOR leftRightCursor = nullptr;  // "CUR_LR"

 private:
  VXQManager& bus_;
};
