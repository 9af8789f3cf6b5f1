// The corrections the Cameras page makes to what the user entered: a near plane of 0
// becomes 1; far planes and fog ranges never end before they begin. Each correction of
// an end says so in a warning box.
#pragma once

class CWnd;

struct CameraValues {
  float fov = 0;
  int nearManual = 0;
  float nearValue = 0;
  int farManual = 0;
  float farValue = 0;
  float fogNear = 0;
  float fogFar = 0;
};

// True when a value was changed.
bool CorrectCameraValues(CameraValues& values, CWnd* owner);
