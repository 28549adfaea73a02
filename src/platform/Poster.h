#pragma once
// TPoster: hands work to the thread that owns the components. Device and
// timer threads never touch a component directly; they post a callable and
// the owner thread runs it between its other work, in posting order.

#include <functional>

class TPoster {
public:
    virtual ~TPoster() = default;
    // Thread safe; may be called from any thread. The work runs later on the
    // owner thread, never inside Post.
    virtual void Post(std::function<void()> work) = 0;
};
