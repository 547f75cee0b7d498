/*
 * Sets up the session's parts and settles once which box the link works with: the one named in the
 * environment or settings, the only one the driver lists, or the user's pick through the prompter.
 * useBox is the one place that commits a serial, to both the driver and the box lock, and it marks
 * the choice as made so later calls return at once. setBox and boxOf pair the box's confirmed
 * identity with the chosen serial.
 */
#include "session/Session.h"

Session::Session(QString caption, const QString &recordsFolder, const QString &recordsOwner)
    : caption(std::move(caption)), settings(this->caption),
      records(recordsFolder, LineSetup::of(SettingsStore(recordsOwner.isEmpty() ? this->caption : recordsOwner)))
{
    driver.holdBoxWith(&boxLock);
    // Starts with an empty tell, so shipping problems are at least logged before any window sets
    // its own.
    tellShippingProblems({});
}

void Session::tellShippingProblems(std::function<void(const QString &)> tell)
{
    records.onShippingProblem([this, tell = std::move(tell)](const LineProblem &problem) {
        log.print("%s\r\n", qUtf8Printable(problem.text));
        // Away problems are logged only.
        if (tell && problem.kind != LineProblem::Kind::Away)
            tell(problem.text);
    });
}

// The link lets go of the box before the lock it holds it with is gone.
Session::~Session()
{
    driver.close();
}

void Session::useBox(const QString &serial)
{
    driver.chooseBox(serial);
    boxLock.forBox(serial);
    boxChosen_ = true;
}

QString Session::askedBox() const
{
    const QString variable = qEnvironmentVariable(kBoxVariable);
    // The environment variable wins over the setting whenever it is set and non-empty.
    return variable.isEmpty() ? settings.readString("Box", "Serial", QString()) : variable;
}

bool Session::chooseBoxOnce(Prompter &prompter)
{
    if (boxChosen_)
        return true;
    BoxChoice choice = chooseBox(driver.listBoxes(), askedBox());
    if (choice.kind == BoxChoice::Kind::NeedsChoice) {
        QStringList names;
        for (const BoxPort &box : choice.boxes)
            names << boxListText({box});
        const auto picked = prompter.choose(
            QStringLiteral("Several boxes are connected. Which one should %1 use?").arg(caption), caption, names);
        // A cancelled prompt or an index outside the list chooses nothing: for example, with two
        // boxes only 0 and 1 are accepted.
        if (!picked || *picked < 0 || *picked >= choice.boxes.size())
            return false;
        choice = {BoxChoice::Kind::Chosen, choice.boxes[*picked].serial, choice.boxes};
    }
    if (choice.kind != BoxChoice::Kind::Chosen) {
        prompter.message(choice.refusal(), caption, Prompter::Icon::Warning);
        return false;
    }
    useBox(choice.serial);
    return true;
}

bool Session::chooseOnlyBox(const QString &serial, Prompter &prompter)
{
    // Compares against the box already chosen, or else the one asked for; an empty request with
    // nothing chosen lets any serial through.
    const QString other = boxChosen_ ? driver.chosenBox() : askedBox();
    if ((boxChosen_ || !other.isEmpty()) && other != serial) {
        prompter.message(QStringLiteral("This job runs only on box %1, but %2 works box %3.\r\n"
                                        "Start %2 for box %1 to run it.")
                             .arg(serial, caption, other.isEmpty() ? QStringLiteral("(unnamed)") : other),
                         caption, Prompter::Icon::Warning);
        return false;
    }
    if (boxChosen_)
        return true;
    const BoxChoice choice = chooseBox(driver.listBoxes(), serial);
    if (choice.kind != BoxChoice::Kind::Chosen) {
        prompter.message(choice.refusal(), caption, Prompter::Icon::Warning);
        return false;
    }
    useBox(choice.serial);
    return true;
}

void Session::setBox(const BoxIdentity &identity, const QString &deviceName)
{
    box = boxOf(identity, deviceName);
}

ConfirmedBox Session::boxOf(const BoxIdentity &identity, const QString &deviceName) const
{
    return {identity, deviceName, driver.chosenBox(), driver.simulated()};
}
