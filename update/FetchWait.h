#pragma once

class UrlFetch;

// How the check waits for the remote description. The window's form shows a modal
// "checking" indicator with Cancel; the plain form only runs the event loop.
class FetchWait {
public:
    virtual ~FetchWait() = default;
    // Returns once `fetch` has finished (answered, failed, timed out or cancelled).
    virtual void waitFor(UrlFetch &fetch) = 0;
};

class EventLoopWait : public FetchWait {
public:
    void waitFor(UrlFetch &fetch) override;
};
