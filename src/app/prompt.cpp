/*
 * Supplies the default prompt and the global pointer to the active one.
 */
#include "app/prompt.h"

namespace gb {

namespace {

class DefaultPrompt : public Prompt {
public:
    // Returns the first button set, in the order Ok, Yes, No, Cancel, Help; with none set, Ok.
    Button ask(const Message &m) override {
        for (Button b : {Ok, Yes, No, Cancel, Help})
            if (m.buttons & b)
                return b;
        return Ok;
    }
    bool askText(const QString &, const QString &, QString &) override { return false; }
};

DefaultPrompt g_default;
Prompt *g_prompt = &g_default;

} // namespace

Prompt &prompt() {
    return *g_prompt;
}
void setPrompt(Prompt *p) {
    g_prompt = p ? p : &g_default;
}

} // namespace gb
