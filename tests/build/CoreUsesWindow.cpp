// An object of the core that calls into a window without including its
// header: only the link can tell.
class MessageBox
{
public:
    static void setTestMode(bool enabled);
};

void probeCoreUsesWindow()
{
    MessageBox::setTestMode(true);
}
