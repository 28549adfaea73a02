#pragma once
// A processed capture as the command line prints it, locale-free:
//   capture 2  start 2.499524 s  peak 49.998 %FS  clipped no  double-hit no  counted yes
// followed by one "  warning: ..." line per warning of the hit. Every line
// ends with a newline.

#include "measure/SessionObserver.h"

#include <string>

std::string CaptureText(const TCaptureResult& capture);
