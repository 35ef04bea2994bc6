// The C interface every grab-driver library exports.  Grabber and port are 0-based;
// texts are zero-terminated 8-bit strings; results are 32-bit integers.
#pragma once

#include <cstdint>

extern "C" {

// zylsimgrab passes text from a buffer on its own stack, so a host that wants to keep the message
// must copy it before returning.
typedef void (*TGrabDebugProc)(const char* text);
// May arrive on a driver's thread or, with zylsimgrab's "SyncComplete", on the caller's thread
// before the grab call returns, so a receiver must cope with both.
typedef void (*TGrabNotifyProc)(int32_t grabber, int32_t port);
typedef void (*TGrabCmdProc)(int32_t grabber, int32_t port, const char* first, const char* second);

typedef int32_t (*TGrabInitialize)(const char* systemPath, TGrabDebugProc debug);
typedef int32_t (*TGrabFinalize)(void);
typedef int32_t (*TGrabSetDebugMsgProc)(TGrabDebugProc debug);
typedef int32_t (*TGrabSetSystemPath)(const char* systemPath);
// Success is reversed here: zylsimgrab answers 0 for a confirmed dialog and 1 otherwise, while its
// port calls answer 1 for success.
typedef int32_t (*TGrabConfigure)(void* parentWindow, int32_t grabber, int32_t port);
typedef int32_t (*TGrabConfigureCamera)(void* parentWindow, const char* cameraName);
typedef int32_t (*TGrabGetMaxNoOfGrabbers)(void);
typedef int32_t (*TGrabGetMaxNoOfPorts)(int32_t grabber);
typedef int32_t (*TGrabGetNoOfSupportedCameras)(void);
// The list ends with a null pointer and belongs to the driver, so the caller must not free it.
typedef const char* const* (*TGrabGetCameraConfigNames)(void);
// size receives the image width and height.
typedef int32_t (*TGrabOpenPort)(int32_t grabber, int32_t port, const char* cameraName, int32_t* size);
typedef int32_t (*TGrabClosePort)(int32_t grabber, int32_t port);
typedef int32_t (*TGrabDoGrab)(int32_t grabber, int32_t port);
// Both columns are inclusive: 0 and 319 ask for 320 pixels, and buffer must have room for all of
// them.
typedef int32_t (*TGrabGetGrabRow)(int32_t grabber, int32_t port, void* buffer, int32_t row,
                                   int32_t firstColumn, int32_t lastColumn);
typedef int32_t (*TGrabSetDouble)(int32_t grabber, int32_t port, double value);
typedef int32_t (*TGrabSetNotify)(int32_t grabber, int32_t port, TGrabNotifyProc callback);
typedef int32_t (*TGrabSetCmd)(int32_t grabber, int32_t port, TGrabCmdProc callback);
typedef int32_t (*TGrabSetHWTrigger)(int32_t grabber, int32_t port, int32_t on);
// The limits are bounds only; a value between them can still be refused.
typedef int32_t (*TGrabGetPropertyRange)(int32_t grabber, int32_t port, const char* name, int32_t* low,
                                         int32_t* high);
typedef int32_t (*TGrabGetProperty)(int32_t grabber, int32_t port, const char* name, int32_t* value);
typedef int32_t (*TGrabSetProperty)(int32_t grabber, int32_t port, const char* name, int32_t value);
typedef int32_t (*TGrabExecCmd)(int32_t grabber, int32_t port, const char* command, const char* parameters,
                                char* reply, int32_t replySize);

}  // extern "C"
