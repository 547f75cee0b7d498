// Core code that reaches for Qt Widgets or Gui in any form: none of these may compile.
#if defined(CORE_REFUSES_short)
#include <QPushButton>
#elif defined(CORE_REFUSES_widgets)
#include <QtWidgets/QPushButton>
#elif defined(CORE_REFUSES_gui)
#include <QtGui/QColor>
#endif
