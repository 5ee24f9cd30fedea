// Linked from every object of the core and nothing of the windows: the
// build fails here when the core uses a widget or a window.
int main()
{
    return 0;
}
