# More JUnit runs, each in its own virtual machine: the differential workload
# against the lines the C interface gives (tests/differential); a long loop of
# calls whose resident memory must stay flat, with a heap fixed and touched up
# front so that only native memory can move; and calls on a heap filled until
# their results cannot be built, in a heap small enough to fill quickly and a
# collector whose behaviour is simple.

set(lumora_reliability_dir tests/reliability/zovevuda/cryptography)
add_jar(lumora_java_reliability_tests
  SOURCES
    ${lumora_junit_dir}/TestSupport.java
    ${lumora_reliability_dir}/DifferentialTest.java
    ${lumora_reliability_dir}/MemoryLoopTest.java
    ${lumora_reliability_dir}/OutOfMemoryTest.java
  INCLUDE_JARS lumora_java_host ${lumora_junit_classpath})
add_dependencies(lumora_java_reliability_tests java_lumora)
get_target_property(lumora_reliability_jar lumora_java_reliability_tests JAR_FILE)

set(lumora_reliability_jvm_options -Xms256m -Xmx256m -XX:+AlwaysPreTouch
  -Dlumora.digests=${PROJECT_SOURCE_DIR}/tests/differential/digests.txt)
lumora_java_test(java_lumora_differential_test "${lumora_reliability_jar};${lumora_host_jar}"
  JVM_OPTIONS ${lumora_reliability_jvm_options}
  SELECT --select-class zovevuda.cryptography.DifferentialTest)
lumora_java_test(java_lumora_memory_test "${lumora_reliability_jar};${lumora_host_jar}"
  JVM_OPTIONS ${lumora_reliability_jvm_options}
  SELECT --select-class zovevuda.cryptography.MemoryLoopTest)
lumora_java_test(java_lumora_out_of_memory_test "${lumora_reliability_jar};${lumora_host_jar}"
  JVM_OPTIONS -Xms32m -Xmx32m -XX:+UseSerialGC
  SELECT --select-class zovevuda.cryptography.OutOfMemoryTest)
