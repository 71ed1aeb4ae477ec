# Runs after the framework has written the LV2 bundle's description: cmake -DTTL=.../dsp.ttl -P this.
#
# The framework describes the ports of the sidechain bus (the second input bus, disabled by
# default) as lv2:connectionOptional and no more. Its LV2 wrapper copies every input port, connected
# or not, so a host that leaves an optional port unconnected would crash the plug-in. The
# sidechain's two ports become required ones, which hosts connect (to silence when nothing is
# routed to them), marked lv2:isSideChain, so that hosts offer them as a sidechain and not as main
# inputs. A framework that writes the ports otherwise fails the build here instead of shipping an
# unmarked or crashing bundle.
file(READ "${TTL}" text)
set(optional "pg:group plug:input_group_2 ;\n\t\tlv2:portProperty lv2:connectionOptional ;")
set(sideChain "pg:group plug:input_group_2 ;\n\t\tlv2:portProperty lv2:isSideChain ;")
string(REPLACE "${optional}" "${sideChain}" text "${text}")

string(REGEX MATCHALL "lv2:isSideChain" marked "${text}")
list(LENGTH marked markedCount)
if(NOT markedCount EQUAL 2)
  message(FATAL_ERROR "${TTL}: expected the two sidechain ports in the form the framework writes them")
endif()
file(WRITE "${TTL}" "${text}")
