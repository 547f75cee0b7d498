#include "session/Session.h"

Session::Session(QString caption, const QString &recordsFolder)
    : caption(std::move(caption)), settings(this->caption), records(recordsFolder)
{
    driver.holdBoxWith(&boxLock);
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

void Session::setBox(const BoxIdentity &identity, const QString &deviceName)
{
    box = ConfirmedBox{identity, deviceName, driver.chosenBox()};
}
