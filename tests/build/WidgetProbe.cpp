// Compiled with the core's include path only: it must not find a widget.
#include <QWidget>
