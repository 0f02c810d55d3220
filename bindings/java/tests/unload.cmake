# The library unloads with the class loader that loaded it and loads again in
# another: the probe runs in class loaders of its own over the host jar, which
# is therefore not on the run's class path.

set(lumora_unload_dir tests/unload/zovevuda/cryptography)
add_jar(lumora_java_unload_tests
  SOURCES
    ${lumora_unload_dir}/UnloadTest.java
    ${lumora_unload_dir}/UnloadProbe.java
  INCLUDE_JARS lumora_java_host ${lumora_junit_classpath})
add_dependencies(lumora_java_unload_tests java_lumora lumora_java_host)
get_target_property(lumora_unload_jar lumora_java_unload_tests JAR_FILE)

lumora_java_test(java_lumora_unload_test "${lumora_unload_jar}"
  JVM_OPTIONS -Dlumora.hostJar=${lumora_host_jar}
  SELECT --select-class zovevuda.cryptography.UnloadTest)
