// The whole of one library linked into a program with nothing but what the library itself links:
// see the link checks in tests/CMakeLists.txt.
int main()
{
    return 0;
}
