#pragma once

#include <QString>

class SingleInstance;
class TFrmVellora;

// Links that reach the application from outside its window: the one this start was given and
// those that later starts pass on through the single instance. The window takes each as a drop
// of that link, once the event loop runs.
void takeOutsideLinks(SingleInstance &instance, TFrmVellora &window, const QString &startLink);
