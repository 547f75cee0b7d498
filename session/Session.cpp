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
