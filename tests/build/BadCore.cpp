// A core file as the include check must refuse it: a window's header, a
// Qt Widgets header by its module path and a header of the ride.
#include "platform/WholeFile.h"
#include "dialogs/MessageBox.h"
#include <QtWidgets/QWidget>
#include "ride/RideRenderer.h"
