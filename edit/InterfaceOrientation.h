#pragma once
#include "platform/gpu/CameraSource.h"

// The interface orientation as the platform numbers it: portrait 1, upside
// down 2, landscape with the home button on the right 3, on the left 4.
enum class InterfaceOrientation : int {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4,
};

// The camera's output orientation for an interface orientation.
gpu::Orientation cameraOrientation(InterfaceOrientation orientation);
