#pragma once
// The counting rules live in app/rules/, a library of their own; this name
// stays for code not yet moved over to app/rules/report.h.
#include "app/rules/report.h"
