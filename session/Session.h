#pragma once

#include "catalogue/CurrentDevice.h"
#include "catalogue/DeviceCatalogue.h"
#include "link/BoxIdentity.h"
#include "session/BoxChoice.h"
#include "link/Exchange.h"
#include "link/LinkDriver.h"
#include "link/MessageLog.h"
#include "platform/BoxLock.h"
#include "platform/OperationGate.h"
#include "platform/SettingsStore.h"
#include "records/RecordKeeper.h"

#include <QString>

#include <functional>

#include <optional>

// What a front end works with for its whole run, owned once by the main window or by varnelctl
// and lent to every operation: the link to the box, its log, the settings, the catalogue, the
// run records, the selected device and the box's device as last confirmed. Operations reach the
// prompter and the file chooser beside it, as their front end gives them.
class Session {
public:
    // `caption` is the program's base name: its settings' name and every plain message's caption.
    // The records' owner is the program whose data folder holds them, and whose settings say
    // where they go beyond the PC; the program itself when not named.
    Session(QString caption, const QString &recordsFolder, const QString &recordsOwner = {});
    ~Session();
    // Works with the box of this serial from now on: the link opens it and the lock is its own.
    // Call before anything holds the box.
    void useBox(const QString &serial);
    // The box the user asked for: $VARNEL_BOX, else the setting [Box] Serial; empty when none.
    QString askedBox() const;
    // Chooses the box once for the rest of the session: the one asked for, the only one, or the
    // one the user picks among several. False, told through `prompter`, when none is chosen.
    bool chooseBoxOnce(Prompter &prompter);
    // A job that names its box runs on that box alone: chosen for the rest of the session when no
    // box is yet. False, told through `prompter`, when another box is chosen or asked for, or the
    // driver doesn't reach it.
    bool chooseOnlyBox(const QString &serial, Prompter &prompter);
    // Shipping's problems are logged; those someone must act on (a setting that can't work, a
    // database that refuses, not one that is away) go to `tell` too, on the shipping thread. An
    // empty `tell` tells no one: a window that goes sets it first.
    void tellShippingProblems(std::function<void(const QString &)> tell);
    // The box now runs `identity`, confirmed or loaded: what every operation confirms first.
    void setBox(const BoxIdentity &identity, const QString &deviceName);
    // A box running `identity`, as this session's driver reaches it: its serial, and whether the
    // driver plays it.
    ConfirmedBox boxOf(const BoxIdentity &identity, const QString &deviceName) const;
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    const QString caption;
    // Held by the open link and by each operation; it outlives the driver that holds it.
    BoxLock boxLock;
    LinkDriver driver;
    MessageLog log;
    Exchange exchange{driver, log};
    SettingsStore settings;
    OperationGate gate;
    DeviceCatalogue catalogue;
    // Where every operation's record goes.
    RecordKeeper records;
    CurrentDevice device;
    // The device and version the box runs, as RUN found or loaded it: every operation confirms it
    // first, and its record names it.
    std::optional<ConfirmedBox> box;

private:
    bool boxChosen_ = false;
};
