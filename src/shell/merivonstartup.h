#ifndef MERIVONSTARTUP_H
#define MERIVONSTARTUP_H

// The program's start-up sequence; main() only calls run().
class MerivonStartup
{
public:
    static int run(int argc, char** argv);
};

#endif // MERIVONSTARTUP_H
