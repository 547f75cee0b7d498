#pragma once

#include <QObject>
#include <QString>

#include <type_traits>

// A window's control, dialog and command ids are an enum of its own.
template <class T>
concept ControlIdEnum = std::is_enum_v<T>;

// A numbered control carries its id, in decimal, as its object name, so tests and desktop
// automation find it by id.
template <ControlIdEnum Id>
QString controlName(Id id)
{
    return QString::number(static_cast<std::underlying_type_t<Id>>(id));
}

// A control of a window that another numbered window owns, named "dialog.control": a search from
// the owner by a bare id never reaches it.
template <ControlIdEnum Id>
QString controlName(Id dialog, Id control)
{
    return controlName(dialog) + QLatin1Char('.') + controlName(control);
}

// For widgets whose accessible name already comes from their own text.
template <class Object, class Id>
Object *withId(Object *object, Id id)
{
    object->setObjectName(controlName(id));
    return object;
}

template <class Widget, class Id>
Widget *withId(Widget *widget, Id id, const QString &accessibleName)
{
    withId(widget, id)->setAccessibleName(accessibleName);
    return widget;
}

template <class Object = QObject, class Id>
Object *findControl(const QObject *root, Id id)
{
    return root->findChild<Object *>(controlName(id));
}
