#pragma once

#include "platform/AppFolders.h"

class QWidget;

// The extractor and converter must still be in the application folder when they are about to
// run; when one is gone the user is told as at start-up and the process ends with its code.
QString extractorPathOrExit(QWidget *parent, const AppFolders &folders);
QString converterPathOrExit(QWidget *parent, const AppFolders &folders);
